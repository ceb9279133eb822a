/*
 * Takes images of database rows before and after an edit and writes them back in either direction.
 * ChangeRecorder reads the first image, its finish() reads the second by the same id, and
 * GraphChange::add() joins the two into a RowChange, which applyGraphChange() later replays. An
 * image is a bare list of values placed by graphColumns(), so reading, comparing and writing all
 * rest on that one order. Which side of a row is empty decides between delete, insert and update.
 */
#include "graphchange.h"

#include "database.h"
#include "storeerror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

QString tableName(GraphTable table) {
    switch (table) {
    case GraphTable::Points:
        return QStringLiteral("points");
    case GraphTable::Edges:
        return QStringLiteral("edges");
    case GraphTable::Bends:
        return QStringLiteral("edgebends");
    }
    return {};
}

// The column that names a row of the table.
QString keyName(GraphTable table) {
    return table == GraphTable::Bends ? QStringLiteral("edgeid") : QStringLiteral("id");
}

int columnIndex(GraphTable table, const QString& column) {
    return static_cast<int>(graphColumns(table).indexOf(column));
}

// NULL equals only NULL: a column going from NULL to 0 or to an empty text counts as changed, so
// taking the edit back restores the NULL.
bool sameValue(const QVariant& a, const QVariant& b) {
    return a.isNull() == b.isNull() && (a.isNull() || a == b);
}

// Fills the row by position, so `query` must come from selectById() for the same table. No row
// found gives an empty list, the mark for a row that does not exist.
QVariantList readRow(Database& db, QSqlQuery& query, GraphTable table, qint64 id) {
    db.run(query, {id});
    QVariantList row;
    if (query.next())
        for (int c = 0; c < graphColumns(table).size(); ++c)
            row << query.value(c);
    query.finish();
    return row;
}

// For the bends this makes "select edgeid,dprid,bends from edgebends where edgeid=?"; the column
// order is the one readRow() counts on.
QString selectById(GraphTable table) {
    return QStringLiteral("select %1 from %2 where %3=?")
        .arg(graphColumns(table).join(QLatin1Char(',')), tableName(table), keyName(table));
}

// The row that a change or a delete should have found is gone when it touched no row.
void checkFound(int changed, GraphTable table, qint64 id) {
    if (changed == 0)
        throw GraphRowsGone(
            QStringLiteral("表 %1 中 id 为 %2 的行已不在数据库中。").arg(tableName(table)).arg(id));
}

// Puts one row into the state `target` from the state `source`. The statements are the store's
// own, prepared once per connection, not once per row.
void writeRow(Database& db, GraphTable table, qint64 id, const QVariantList& source,
              const QVariantList& target) {
    const QStringList& columns = graphColumns(table);
    if (target.isEmpty()) {
        checkFound(
            db.exec(
                QStringLiteral("delete from %1 where %2=?").arg(tableName(table), keyName(table)),
                {id}),
            table, id);
        return;
    }
    // The id is among the columns, so the row comes back under its old id and whatever refers to
    // that id finds it again.
    if (source.isEmpty()) {
        db.exec(QStringLiteral("insert into %1 (%2) values (%3)")
                    .arg(tableName(table), columns.join(QLatin1Char(',')),
                         QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                target);
        return;
    }
    // Only columns that differ between the two images are set, so a value written since to another
    // column of the row survives. The row's present values are not compared with `source`.
    QStringList assignments;
    QVariantList values;
    for (int c = 0; c < columns.size(); ++c) {
        if (!sameValue(source.at(c), target.at(c))) {
            assignments << columns.at(c) + QStringLiteral("=?");
            values << target.at(c);
        }
    }
    // Without this an update with an empty "set" list would reach the engine, which is no valid
    // SQL.
    if (assignments.isEmpty())
        return;
    // The id goes last because its placeholder stands in the where clause, after those of the
    // assignments.
    values << id;
    checkFound(
        db.exec(QStringLiteral("update %1 set %2 where %3=?")
                    .arg(tableName(table), assignments.join(QLatin1Char(',')), keyName(table)),
                values),
        table, id);
}

// Gathers codes from both images, since an edit may have changed the code itself: a point renamed
// from P3 to P9 yields both. Each code appears once, in the order first met. `connectedOnly` reads
// the Relation position of the edges table and so makes sense for edges alone.
QStringList codesOf(const std::vector<RowChange>& rows, GraphTable table, const QString& column,
                    bool connectedOnly = false) {
    const int c = columnIndex(table, column);
    const int relation = columnIndex(GraphTable::Edges, QStringLiteral("Relation"));
    const auto connected = [&](const QVariantList& side) {
        return !side.isEmpty() && side.at(relation).toBool();
    };
    QStringList codes;
    for (const RowChange& row : rows) {
        if (row.table != table)
            continue;
        // One connected side is enough, so an edge that was just disconnected is still reported.
        if (connectedOnly && !connected(row.before) && !connected(row.after))
            continue;
        for (const QVariantList* side : {&row.before, &row.after})
            if (!side->isEmpty() && !codes.contains(side->at(c).toString()))
                codes << side->at(c).toString();
    }
    return codes;
}

} // namespace

// The lists are built once and handed out by reference. A column left out here would be neither
// recorded nor restored; a deleted row brought back would get the table's default for it.
const QStringList& graphColumns(GraphTable table) {
    static const QStringList points{QStringLiteral("id"),    QStringLiteral("dprid"),
                                    QStringLiteral("Pcode"), QStringLiteral("Pname"),
                                    QStringLiteral("memo"),  QStringLiteral("Px"),
                                    QStringLiteral("Py"),    QStringLiteral("isbegin"),
                                    QStringLiteral("isend"), QStringLiteral("status")};
    static const QStringList edges{
        QStringLiteral("id"),       QStringLiteral("Ecode"),     QStringLiteral("Pcode1"),
        QStringLiteral("Pcode2"),   QStringLiteral("Pname1"),    QStringLiteral("Pname2"),
        QStringLiteral("Relation"), QStringLiteral("length"),    QStringLiteral("memo"),
        QStringLiteral("dprid"),    QStringLiteral("lengthCal"), QStringLiteral("status"),
        QStringLiteral("lengthDy"), QStringLiteral("oneway")};
    static const QStringList bends{QStringLiteral("edgeid"), QStringLiteral("dprid"),
                                   QStringLiteral("bends")};
    switch (table) {
    case GraphTable::Points:
        return points;
    case GraphTable::Edges:
        return edges;
    case GraphTable::Bends:
        break;
    }
    return bends;
}

// A row already held is taken out and put back at the end with its first `before` and newest
// `after`, so the rows stand in the order of their last change. A length going 5 to 7 and later 7
// to 5 leaves nothing.
void GraphChange::add(RowChange row) {
    const auto same = [&](const RowChange& held) {
        return held.table == row.table && held.id == row.id;
    };
    auto held = std::find_if(m_rows.begin(), m_rows.end(), same);
    if (held != m_rows.end()) {
        held->after = std::move(row.after);
        row = *held;
        m_rows.erase(held);
    }
    // An inserted or deleted row has one empty side, so the sizes differ and it is kept. A row
    // inserted and then deleted has two empty sides: the sizes agree, the loop does not run, and
    // it is dropped.
    bool unchanged = row.before.size() == row.after.size();
    for (int c = 0; unchanged && c < row.before.size(); ++c)
        unchanged = sameValue(row.before.at(c), row.after.at(c));
    if (!unchanged)
        m_rows.push_back(std::move(row));
}

void GraphChange::merge(const GraphChange& later) {
    for (const RowChange& row : later.rows())
        add(row);
}

QStringList GraphChange::pointCodes() const {
    return codesOf(m_rows, GraphTable::Points, QStringLiteral("Pcode"));
}

QStringList GraphChange::edgeCodes(bool connectedOnly) const {
    return codesOf(m_rows, GraphTable::Edges, QStringLiteral("Ecode"), connectedOnly);
}

void applyGraphChange(Database& db, const GraphChange& change, bool forward) {
    Transaction transaction(db);
    const std::vector<RowChange>& rows = change.rows();
    for (size_t i = 0; i < rows.size(); ++i) {
        // Backward, the rows are taken last to first: of three rows, i=0 takes rows[2]. What was
        // changed last is thus taken back first.
        const RowChange& row = forward ? rows[i] : rows[rows.size() - 1 - i];
        writeRow(db, row.table, row.id, forward ? row.before : row.after,
                 forward ? row.after : row.before);
    }
    transaction.commit();
}

QVariantList readGraphRow(Database& db, GraphTable table, qint64 id) {
    QSqlQuery query = db.prepared(selectById(table));
    return readRow(db, query, table, id);
}

// Must run before the edit writes the row, or the changed values would pass for the original. A
// row that does not exist yet gets an empty image, so if the edit creates it, it counts as
// inserted.
void ChangeRecorder::watch(GraphTable table, qint64 id) {
    for (const Watched& row : m_rows)
        if (row.table == table && row.id == id)
            return;
    m_rows.push_back({table, id, readGraphRow(m_db, table, id)});
}

void ChangeRecorder::watchWhere(GraphTable table, const QString& condition,
                                const QVariantList& values) {
    QSqlQuery query = m_db.prepared(QStringLiteral("select %1 from %2 where %3")
                                        .arg(keyName(table), tableName(table), condition));
    m_db.run(query, values);
    // The ids are all collected and the query finished before watch() runs a select of its own for
    // each of them.
    std::vector<qint64> ids;
    while (query.next())
        ids.push_back(query.value(0).toLongLong());
    query.finish();
    for (const qint64 id : ids)
        watch(table, id);
}

// Call it after the insert, when the id is known; the empty image makes taking the edit back
// delete the row.
void ChangeRecorder::inserted(GraphTable table, qint64 id) {
    m_rows.push_back({table, id, {}});
}

// Runs after the edit's last write and before the commit. A watched row that is gone by now reads
// as empty and so becomes a deletion; one the edit left alone is dropped by add(). The list is
// emptied at the end, as its images have been moved out.
GraphChange ChangeRecorder::finish() {
    GraphChange change;
    QSqlQuery points = m_db.prepared(selectById(GraphTable::Points));
    QSqlQuery edges = m_db.prepared(selectById(GraphTable::Edges));
    QSqlQuery bends = m_db.prepared(selectById(GraphTable::Bends));
    for (Watched& row : m_rows) {
        QSqlQuery& query = row.table == GraphTable::Points  ? points
                           : row.table == GraphTable::Edges ? edges
                                                            : bends;
        change.add(
            {row.table, row.id, std::move(row.before), readRow(m_db, query, row.table, row.id)});
    }
    m_rows.clear();
    return change;
}
