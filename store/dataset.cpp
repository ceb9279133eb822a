/*
 * Runs a select, copies its rows into memory and lets a caller walk, read and change them by field
 * name. open() fills the snapshot and enters Browse; append() and edit() set up a pending row that
 * setField() fills. first(), next(), append() and post() all go through postPending(), which
 * writes the row to the table and returns to Browse. Selects, writes and read-backs each have
 * their own PreparedStatement, so that a loop of inserts does not displace the prepared form of
 * another.
 */
#include "dataset.h"

#include "database.h"
#include "enginestatements.h"
#include "storeerror.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>

namespace {

// The table that posted rows go to. The first match wins, so a join writes to its first table:
// "select p.px from points as p join edges" gives "points". An empty answer makes postPending()
// throw.
QString tableOf(const QString& select) {
    static const QRegularExpression from(QStringLiteral("\\bfrom\\s+([A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(select);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

DataSet::DataSet(Database& db) : m_db(db) {}

DataSet::~DataSet() = default;

// The returned query belongs to this object, and a run with another text replaces it, so its rows
// must be read before that. The text is remembered only after the statement has been prepared and
// has run; a failed first run is therefore prepared anew.
QSqlQuery& PreparedStatement::run(Database& db, const QString& sql, const QVariantList& values) {
    if (m_query && m_text == sql) {
        db.runStatement(*m_query, Database::Run::Prepared, QString(), values);
        return *m_query;
    }
    m_query = std::make_unique<QSqlQuery>(db.connection());
    m_query->setForwardOnly(true);
    m_text.clear();
    // Only a statement without values may run as text, since that way binds none.
    if (values.isEmpty() && !db.canPrepare(sql)) {
        db.runStatement(*m_query, Database::Run::AsText, sql, {});
        return *m_query;
    }
    db.runStatement(*m_query, Database::Run::PrepareFirst, sql, values);
    m_text = sql;
    return *m_query;
}

std::vector<QVariantList> allRows(QSqlQuery& query) {
    std::vector<QVariantList> rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.push_back(query.value(column));
        rows.push_back(std::move(row));
    }
    query.finish();
    return rows;
}

// close() comes first, so a select that throws leaves the set Inactive and empty rather than
// showing the old rows.
void DataSet::open(const QString& sql, const QVariantList& values) {
    close();
    QSqlQuery& query = m_statement.run(m_db, sql, values);
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c) {
        m_columns << record.fieldName(c);
        // Of two columns with the same name the later wins: when columns 0 and 1 are both named
        // id, value("id") reads column 1.
        m_index.insert(record.fieldName(c).toLower(), c);
    }
    while (query.next()) {
        QVariantList row;
        row.reserve(record.count());
        for (int c = 0; c < record.count(); ++c)
            row << query.value(c);
        m_rows.push_back(std::move(row));
    }
    query.finish();
    m_table = tableOf(sql);
    m_row = 0;
    m_state = State::Browse;
}

void DataSet::execute(const QString& sql, const QVariantList& values) {
    close();
    m_statement.run(m_db, sql, values).finish();
}

void DataSet::close() {
    m_state = State::Inactive;
    m_table.clear();
    m_columns.clear();
    m_index.clear();
    m_rows.clear();
    m_pending.clear();
    m_set.clear();
    m_row = 0;
}

void DataSet::first() {
    postPending();
    m_row = 0;
}

// Posting an appended row makes it the current and last one, so next() then moves past the end,
// where eof() holds.
void DataSet::next() {
    postPending();
    if (m_row < recordCount())
        ++m_row;
}

bool DataSet::eof() const {
    return m_row >= recordCount();
}

int DataSet::recordCount() const {
    return static_cast<int>(m_rows.size());
}

int DataSet::columnIndex(const QString& field) const {
    return m_index.value(field.toLower(), -1);
}

bool DataSet::hasField(const QString& field) const {
    return columnIndex(field) >= 0;
}

// The pending row is tested before eof(), so that a row being appended to an empty result can be
// read. An unknown name throws even when there are no rows.
QVariant DataSet::value(const QString& field) const {
    const int c = columnIndex(field);
    if (c < 0) {
        if (m_state == State::Inactive)
            throw StoreError(QStringLiteral("数据集没有打开。"));
        throw StoreError(QStringLiteral("字段“%1”不存在。").arg(field));
    }
    if (m_state == State::Edit || m_state == State::Insert)
        return m_pending.at(c);
    if (eof())
        return {};
    return m_rows[static_cast<size_t>(m_row)].at(c);
}

QString DataSet::text(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
}

int DataSet::integer(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? 0 : v.toInt();
}

qint64 DataSet::integer64(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? 0 : v.toLongLong();
}

bool DataSet::boolean(const QString& field) const {
    const QVariant v = value(field);
    return !v.isNull() && v.toBool();
}

// An earlier pending row is posted first, so appending in a loop loses none. The current row does
// not move until the new one is posted.
void DataSet::append() {
    if (m_state == State::Inactive)
        throw StoreError(QStringLiteral("数据集没有打开。"));
    postPending();
    m_pending = QVariantList(m_columns.size());
    m_set.assign(static_cast<size_t>(m_columns.size()), false);
    m_state = State::Insert;
}

void DataSet::edit() {
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive || eof())
        throw StoreError(QStringLiteral("没有可编辑的记录。"));
    m_pending = m_rows[static_cast<size_t>(m_row)];
    m_set.assign(static_cast<size_t>(m_columns.size()), false);
    m_state = State::Edit;
}

// The column is marked even for a null value, so a null set here is written as NULL, while a field
// left unset stays out of the statement.
void DataSet::setField(const QString& field, const QVariant& value) {
    if (m_state != State::Edit && m_state != State::Insert)
        throw StoreError(QStringLiteral("数据集不在编辑状态。"));
    const int c = columnIndex(field);
    if (c < 0)
        throw StoreError(QStringLiteral("字段“%1”不存在。").arg(field));
    m_pending[c] = value;
    m_set[static_cast<size_t>(c)] = true;
}

void DataSet::cancel() {
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    m_pending.clear();
    m_set.clear();
}

void DataSet::post() {
    if (m_state != State::Edit && m_state != State::Insert)
        throw StoreError(QStringLiteral("数据集不在编辑状态。"));
    postPending();
}

// Does nothing unless a row is pending. When the insert or update throws, the state and the
// pending fields remain, so the caller can correct them and post again, or cancel().
void DataSet::postPending() {
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    if (m_table.isEmpty())
        throw StoreError(QStringLiteral("此数据集不能写回数据库。"));

    QStringList names;
    QVariantList values;
    for (size_t c = 0; c < m_set.size(); ++c) {
        if (m_set[c]) {
            names << m_columns.at(static_cast<int>(c));
            values << m_pending.at(static_cast<int>(c));
        }
    }

    if (m_state == State::Insert) {
        // With px and py set on points this gives "INSERT INTO points (px,py) VALUES (?,?)", and
        // the columns left out take their defaults. An empty column list is not valid SQL, hence
        // DEFAULT VALUES.
        const QString insert =
            names.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_table)
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_table, names.join(QLatin1Char(',')),
                           QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')));
        // The stored row is read back so that defaults and the new key show in the snapshot: the
        // insert answers it, or the key by which it is read.
        const EngineStatements& spelled = m_db.statements();
        const bool returning = !spelled.insertReturning.isEmpty();
        QSqlQuery& query = m_writes.run(m_db, insert + spelled.insertReturning, values);
        QVariantList row = m_pending;
        const auto readRow = [&](QSqlQuery& from) {
            if (!from.next())
                return;
            const QSqlRecord record = from.record();
            // Matched by name, since the row read may hold its columns in another order; a column
            // it lacks keeps its pending value.
            for (int c = 0; c < m_columns.size(); ++c) {
                const int at = record.indexOf(m_columns.at(c));
                if (at >= 0)
                    row[c] = from.value(at);
            }
        };
        if (returning) {
            readRow(query);
            query.finish();
        } else {
            // The key must be taken before finish(), which makes the query inactive.
            const QVariant key = query.lastInsertId();
            query.finish();
            QSqlQuery& back = m_readBack.run(m_db, spelled.rowByKey.arg(m_table), {key});
            readRow(back);
            back.finish();
        }
        m_rows.push_back(std::move(row));
        m_row = recordCount() - 1;
    } else {
        const int idColumn = columnIndex(QStringLiteral("id"));
        if (idColumn < 0)
            throw StoreError(QStringLiteral("此数据集不能写回数据库。"));
        if (!names.isEmpty()) {
            QStringList assignments;
            for (const QString& name : names)
                assignments << name + QStringLiteral("=?");
            const QString sql = QStringLiteral("UPDATE %1 SET %2 WHERE id=?")
                                    .arg(m_table, assignments.join(QLatin1Char(',')));
            // The id comes from the snapshot, not the pending row: after setField("id", 9) on row
            // 5 the statement still looks for id 5. It is bound last, to match the final
            // placeholder.
            QSqlQuery& query = m_writes.run(
                m_db, sql, values + QVariantList{m_rows[static_cast<size_t>(m_row)].at(idColumn)});
            query.finish();
        }
        m_rows[static_cast<size_t>(m_row)] = m_pending;
    }
    m_pending.clear();
    m_set.clear();
    m_state = State::Browse;
}
