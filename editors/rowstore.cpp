/*
 * Stores cells by column, with one tag per row saying which container holds the value. The number
 * and text deques stay empty until first needed and from then on match the tags in length, while
 * values of other types sit in a hash keyed by row. Writes go through put, which picks the
 * container, and at follows the tag back.
 */
#include "rowstore.h"

RowStore::RowStore(int columns) : m_columns(static_cast<size_t>(columns)) {}

void RowStore::clear() {
    const size_t count = m_columns.size();
    // Fresh columns also drop the remembered null type and the text pool; the column count
    // survives.
    m_columns.clear();
    m_columns.resize(count);
    m_size = 0;
}

void RowStore::append(const QVariantList& row) {
    for (size_t c = 0; c < m_columns.size(); ++c) {
        Column& column = m_columns[c];
        // The tag goes in before put runs, because put sizes a new deque by the tags: a first
        // number at row 5 makes six entries.
        column.tags.push_back(Null);
        if (!column.numbers.empty())
            column.numbers.push_back(0);
        if (!column.texts.empty())
            column.texts.emplace_back();
        // A row shorter than the columns is filled up with invalid values, and surplus values are
        // ignored.
        put(column, m_size, row.value(static_cast<qsizetype>(c)));
    }
    ++m_size;
}

void RowStore::put(Column& column, size_t row, const QVariant& value) {
    column.others.remove(row);
    const QMetaType type = value.metaType();
    // Only nulls of the column's first null type fit the bare mark; a null of another type goes to
    // `others`, which keeps its type.
    if (value.isNull() && (!column.hasNullType || column.nullType == type)) {
        column.nullType = type;
        column.hasNullType = true;
        column.tags[row] = Null;
    } else if (!value.isNull() && type.id() == QMetaType::LongLong) {
        if (column.numbers.empty())
            column.numbers.resize(column.tags.size());
        column.numbers[row] = value.toLongLong();
        column.tags[row] = Number;
    } else if (!value.isNull() && type.id() == QMetaType::QString) {
        if (column.texts.empty())
            column.texts.resize(column.tags.size());
        QString text = value.toString();
        // Taking the pool's copy shares its character data. Once the pool is full, new texts are
        // stored unshared, but those already in it are still found.
        if (const auto shared = column.pool.constFind(text); shared != column.pool.cend())
            text = *shared;
        else if (column.pool.size() < PoolLimit)
            column.pool.insert(text);
        column.texts[row] = std::move(text);
        column.tags[row] = Text;
    } else {
        column.others.insert(row, value);
        column.tags[row] = Other;
    }
    // A cell changed to another kind lets go of its text.
    if (column.tags[row] != Text && !column.texts.empty())
        column.texts[row] = QString();
}

QVariant RowStore::at(size_t row, int c) const {
    const Column& column = m_columns[static_cast<size_t>(c)];
    switch (column.tags[row]) {
    case Null:
        return QVariant(column.nullType);
    case Number:
        return QVariant(column.numbers[row]);
    case Text:
        return QVariant(column.texts[row]);
    case Other:
        break;
    }
    return column.others.value(row);
}

QVariantList RowStore::row(size_t row) const {
    QVariantList values;
    values.reserve(static_cast<qsizetype>(m_columns.size()));
    for (size_t c = 0; c < m_columns.size(); ++c)
        values << at(row, static_cast<int>(c));
    return values;
}

void RowStore::setRow(size_t row, const QVariantList& values) {
    for (size_t c = 0; c < m_columns.size(); ++c)
        put(m_columns[c], row, values.value(static_cast<qsizetype>(c)));
}
