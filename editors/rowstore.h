#pragma once

#include <QHash>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <deque>
#include <vector>

// The cells of a grid's rows, kept compactly so that hundreds of thousands of rows fit in little
// memory: whole numbers as numbers, texts as shared strings (a value repeated in a column, such as
// a point's code, is held once), nulls as a mark. Every cell reads back as the value it was given,
// of the same type; values of other types are kept as they are.
class RowStore {
public:
    explicit RowStore(int columns = 0);

    void clear();
    size_t size() const { return m_size; }

    void append(const QVariantList& row);
    QVariant at(size_t row, int column) const;
    QVariantList row(size_t row) const;
    void setRow(size_t row, const QVariantList& values);

private:
    enum Tag : quint8 { Null, Number, Text, Other };

    // One column's cells; the number and text parts are made when the column first holds one.
    struct Column {
        std::deque<quint8> tags;
        std::deque<qint64> numbers;
        std::deque<QString> texts;
        QMetaType nullType; // the type of the column's first null; other nulls count as others
        bool hasNullType = false;
        QSet<QString> pool; // texts shared so far, at most PoolLimit
        QHash<size_t, QVariant> others;
    };
    static constexpr qsizetype PoolLimit = 4096;

    void put(Column& column, size_t row, const QVariant& value);

    std::vector<Column> m_columns;
    size_t m_size = 0;
};
