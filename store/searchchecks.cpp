/*
 * Runs small queries that tell whether a project's lengths and points suit a search. Both length
 * checks differ only in their SQL and share one helper, which turns the first row into an edge, or
 * answers nothing when no row came back.
 */
#include "searchchecks.h"

#include "database.h"
#include "dataset.h"
#include "enginestatements.h"

namespace {

// The first row's edge and length of a query selecting (ecode, len), and `oneway` after them
// when `withOneway`.
std::optional<EdgeLength> firstEdge(Database& db, const QString& sql, ProjectId dprid,
                                    bool withOneway = false) {
    DataSet query(db);
    query.open(sql, {dprid.value()});
    if (query.recordCount() == 0)
        return std::nullopt;
    query.first();
    return EdgeLength{query.text(QStringLiteral("ecode")), query.text(QStringLiteral("len")),
                      withOneway && query.integer64(QStringLiteral("oneway")) != 0};
}

} // namespace

std::optional<EdgeLength> firstLengthNotInt32(Database& db, ProjectId dprid, LengthMode mode) {
    return firstEdge(db, db.statements().lengthNotInt32.arg(lengthColumn(mode)), dprid);
}

std::optional<EdgeLength> firstNegativeLength(Database& db, ProjectId dprid, LengthMode mode) {
    // Sorting by oneway first puts two-way edges ahead whatever their ids: a two-way edge with id
    // 9 is reported before a one-way one with id 3.
    return firstEdge(db,
                     QStringLiteral("select ecode, %1 as len, oneway from edges where dprid=?"
                                    " and Relation=TRUE and %1<0 order by oneway, id limit 1")
                         .arg(lengthColumn(mode)),
                     dprid, true);
}

bool hasPoint(Database& db, ProjectId dprid, const QString& pcode) {
    DataSet query(db);
    // A count gives one row even when nothing matches, so no check for an empty result is needed.
    query.open(QStringLiteral("select count(*) as n from points where dprid=? and pcode=?"),
               {dprid.value(), pcode});
    return query.integer64(QStringLiteral("n")) > 0;
}
