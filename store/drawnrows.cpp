#include "drawnrows.h"

#include "database.h"
#include "dataset.h"
#include "edgebends.h"
#include "storeerror.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The number a count statement gives.
qint64 countOf(Database& db, const QString& sql, ProjectId dprid) {
    PreparedStatement statement;
    QSqlQuery& query = statement.run(db, sql, {dprid.value()});
    const qint64 count = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return count;
}

// The next row of `query`, stepped forward only; false after the last, StoreError when the
// store fails on the way.
bool step(QSqlQuery& query) {
    if (query.next())
        return true;
    if (query.lastError().isValid())
        throw StoreError(query.lastError());
    query.finish();
    return false;
}

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

} // namespace

DrawnPointRows::DrawnPointRows(Database& db, ProjectId dprid)
    : m_statement(std::make_unique<PreparedStatement>()) {
    m_count = countOf(db, QStringLiteral("select count(*) from points where dprid=?"), dprid);
    m_query = &m_statement->run(
        db, QStringLiteral("select pcode, pname, px, py, isbegin, isend from points where dprid=?"),
        {dprid.value()});
}

DrawnPointRows::~DrawnPointRows() = default;

bool DrawnPointRows::next(DrawnPoint& row) {
    QSqlQuery& query = *m_query;
    if (!step(query))
        return false;
    // As a data set reads them: NULL is "", 0 or false.
    row.code = textOf(query.value(0));
    row.name = textOf(query.value(1));
    const QVariant x = query.value(2);
    const QVariant y = query.value(3);
    const QVariant isBegin = query.value(4);
    const QVariant isEnd = query.value(5);
    row.x = x.isNull() ? 0 : x.toInt();
    row.y = y.isNull() ? 0 : y.toInt();
    row.isBegin = !isBegin.isNull() && isBegin.toBool();
    row.isEnd = !isEnd.isNull() && isEnd.toBool();
    return true;
}

DrawnEdgeRows::DrawnEdgeRows(Database& db, ProjectId dprid, LengthMode mode)
    : m_statement(std::make_unique<PreparedStatement>()) {
    m_count = countOf(
        db, QStringLiteral("select count(*) from edges where Relation=TRUE and dprid=?"), dprid);
    // A store without bends draws every edge straight; one with them joins them by edge id.
    const QString sql = hasEdgeBendsTable(db)
                            ? QStringLiteral("select e.ecode, e.%1, e.pcode1, e.pcode2, b.bends"
                                             " from edges as e left join edgebends as b"
                                             " on b.edgeid=e.id"
                                             " where e.Relation=TRUE and e.dprid=?")
                            : QStringLiteral("select e.ecode, e.%1, e.pcode1, e.pcode2,"
                                             " NULL as bends from edges as e"
                                             " where Relation=TRUE and dprid=?");
    m_query = &m_statement->run(db, sql.arg(lengthColumn(mode)), {dprid.value()});
}

DrawnEdgeRows::~DrawnEdgeRows() = default;

bool DrawnEdgeRows::next(DrawnEdge& row) {
    QSqlQuery& query = *m_query;
    if (!step(query))
        return false;
    row.ecode = textOf(query.value(0));
    row.length = textOf(query.value(1));
    row.pcode1 = textOf(query.value(2));
    row.pcode2 = textOf(query.value(3));
    row.bends = textOf(query.value(4));
    return true;
}

void releaseReadPages(Database& db) {
    if (db.dialect() == Database::Dialect::Sqlite)
        db.exec(QStringLiteral("PRAGMA shrink_memory"));
}
