/*
 * Finds a project's flagged start or end point, reads a route back with its edge lengths, and
 * replaces the stored route. `path` rows are selected by end code alone; the project serves only
 * to look up the edge lengths.
 */
#include "routerows.h"

#include "database.h"
#include "dataset.h"
#include "pathties.h"
#include "rowbatch.h"

#include <QVariantList>
#include <algorithm>

std::optional<QString> firstFlaggedPoint(Database& db, ProjectId dprid, PointFlag flag) {
    DataSet query(db);
    // The flag's name comes from the fixed pair isbegin / isend, never from input.
    query.open(
        QStringLiteral("select pcode from points where %1=TRUE and dprid=? order by id"
                       " limit 1")
            .arg(flag == PointFlag::Begin ? QStringLiteral("isbegin") : QStringLiteral("isend")),
        {dprid.value()});
    if (query.recordCount() == 0)
        return std::nullopt;
    query.first();
    return query.text(QStringLiteral("pcode"));
}

std::vector<RouteRow> readRouteRows(DataSet& query, ProjectId dprid, const QString& endCode,
                                    LengthMode mode) {
    // The caller's query object may still be open on an earlier statement, so it is closed before
    // the new one.
    query.close();
    // The values bind in the order of the text: the project belongs to the inner select on edges,
    // the end code to the outer one on `path`.
    query.open(QStringLiteral("select p.*,(select e.") + lengthColumn(mode) +
                   QStringLiteral("  from edges as e where e.ecode=p.ecode and dprid=?) as len"
                                  " from path as p where pcode=? order by id"),
               {dprid.value(), endCode});
    std::vector<RouteRow> rows;
    rows.reserve(size_t(query.recordCount()));
    for (query.first(); !query.eof(); query.next())
        rows.push_back({query.text(QStringLiteral("subpcode")), query.text(QStringLiteral("ecode")),
                        query.integer64(QStringLiteral("len"))});
    return rows;
}

void replacePath(Database& db, const QString& endCode, const std::vector<PathRow>& rows) {
    // Empties the whole table, not just the rows of `endCode`, and clears the ties along with it.
    // No transaction is opened here, so a caller who needs the delete and the insert to hold
    // together must bring one.
    db.exec(QStringLiteral("delete from path "));
    clearTies(db);
    QVariantList values;
    values.reserve(qsizetype(rows.size()) * 3);
    // Three values a row, in the order of the columns named in the insert; the 3 passed below must
    // match.
    for (const PathRow& row : rows)
        values << endCode << row.subpcode << row.ecode;
    insertInChunks(db, QStringLiteral("insert into path (pcode,subpcode,ecode) values"), 3, values,
                   300);
}
