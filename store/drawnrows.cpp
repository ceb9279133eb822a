/*
 * Reads the points and connected edges of one project for drawing, one row at a time. The
 * SteppedRows constructor counts the rows and then starts the select; each next() of a derived
 * class calls step() and turns the row into a plain struct. The selects and the next() methods are
 * tied by column position, so a column added or moved in one must be changed in the other.
 */
#include "drawnrows.h"

#include "database.h"
#include "dataset.h"
#include "storeerror.h"
#include "wholetexts.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QString textOf(const QVariant& value) {
    return value.isNull() ? QString() : value.toString();
}

// The length column is put into the text because a column name cannot be bound as a value. The
// left join keeps edges that have no bends, so the rows still agree with the count, which looks at
// edges alone.
QString edgesSql(LengthMode mode) {
    // An edge's bends joined by its id; an edge without them is drawn straight.
    return QStringLiteral("select e.ecode, e.%1, e.pcode1, e.pcode2, b.bends, e.oneway"
                          " from edges as e left join edgebends as b on b.edgeid=e.id"
                          " where e.Relation=TRUE and e.dprid=?")
        .arg(lengthColumn(mode));
}

} // namespace

// The counting statement is gone before the select starts. The select's statement is a member
// because it owns the query that m_query points to, which must live as long as the stepping does.
SteppedRows::SteppedRows(Database& db, const QString& countSql, const QString& sql, ProjectId dprid)
    : m_statement(std::make_unique<PreparedStatement>()) {
    {
        PreparedStatement counting;
        QSqlQuery& query = counting.run(db, countSql, {dprid.value()});
        m_count = query.next() ? query.value(0).toLongLong() : 0;
        query.finish();
    }
    m_query = &m_statement->run(db, sql, {dprid.value()});
}

SteppedRows::~SteppedRows() = default;

QSqlQuery* SteppedRows::step() {
    if (m_query->next())
        return m_query;
    // next() is false both after the last row and on a failure; without this test a broken read
    // would pass for a complete, shorter drawing.
    if (m_query->lastError().isValid())
        throw StoreError(m_query->lastError());
    m_query->finish();
    return nullptr;
}

DrawnPointRows::DrawnPointRows(Database& db, ProjectId dprid)
    : SteppedRows(
          db, QStringLiteral("select count(*) from points where dprid=?"),
          QStringLiteral("select p.pcode, p.pname, p.px, p.py, p.isbegin, p.isend, wn.text"
                         " from points as p") +
              wholeTextJoin(WholeColumn::PointName, QStringLiteral("p"), QStringLiteral("wn")) +
              QStringLiteral(" where p.dprid=?"),
          dprid) {}

bool DrawnPointRows::next(DrawnPoint& row) {
    const QSqlQuery* query = step();
    if (!query)
        return false;
    // As a data set reads them: NULL is "", 0 or false.
    row.code = textOf(query->value(0));
    row.name = wholeOr(textOf(query->value(1)), query->value(6));
    const QVariant x = query->value(2);
    const QVariant y = query->value(3);
    const QVariant isBegin = query->value(4);
    const QVariant isEnd = query->value(5);
    row.x = x.isNull() ? 0 : x.toInt();
    row.y = y.isNull() ? 0 : y.toInt();
    row.isBegin = !isBegin.isNull() && isBegin.toBool();
    row.isEnd = !isEnd.isNull() && isEnd.toBool();
    return true;
}

DrawnEdgeRows::DrawnEdgeRows(Database& db, ProjectId dprid, LengthMode mode)
    : SteppedRows(db, QStringLiteral("select count(*) from edges where Relation=TRUE and dprid=?"),
                  edgesSql(mode), dprid) {}

bool DrawnEdgeRows::next(DrawnEdge& row) {
    const QSqlQuery* query = step();
    if (!query)
        return false;
    row.ecode = textOf(query->value(0));
    row.length = textOf(query->value(1));
    row.pcode1 = textOf(query->value(2));
    row.pcode2 = textOf(query->value(3));
    row.bends = textOf(query->value(4));
    // NULL converts to 0 and so reads as not one-way.
    row.oneway = query->value(5).toInt() != 0;
    return true;
}

void releaseReadPages(Database& db) {
    db.engine().releaseReadPages(db);
}
