#include "searchchecks.h"

#include "commanderror.h"
#include "dataset.h"

namespace {

void checkColumn(const QString& lengthColumn) {
    if (lengthColumn != QLatin1String("length") && lengthColumn != QLatin1String("lengthCal"))
        throw CommandError(QStringLiteral("未知的边长列：%1").arg(lengthColumn));
}

// The first row's edge and length of a query selecting (ecode, len).
std::optional<EdgeLength> firstEdge(Database& db, const QString& sql, int dprid) {
    DataSet query(db);
    query.open(sql, {dprid});
    if (query.recordCount() == 0)
        return std::nullopt;
    query.first();
    return EdgeLength{query.text(QStringLiteral("ecode")), query.text(QStringLiteral("len"))};
}

} // namespace

std::optional<EdgeLength> firstLengthNotInt32(Database& db, int dprid,
                                              const QString& lengthColumn) {
    checkColumn(lengthColumn);
    // The column name comes from the fixed pair checked above, never from input.
    return firstEdge(db,
                     QStringLiteral("select ecode, %1 as len from edges where dprid=?"
                                    " and Relation=TRUE and %1 is not null and"
                                    " (typeof(%1)<>'integer' or %1<-2147483648 or %1>2147483647)"
                                    " order by id limit 1")
                         .arg(lengthColumn),
                     dprid);
}

std::optional<EdgeLength> firstNegativeLength(Database& db, int dprid,
                                              const QString& lengthColumn) {
    checkColumn(lengthColumn);
    return firstEdge(db,
                     QStringLiteral("select ecode, %1 as len from edges where dprid=?"
                                    " and Relation=TRUE and %1<0 order by id limit 1")
                         .arg(lengthColumn),
                     dprid);
}

bool hasPoint(Database& db, int dprid, const QString& pcode) {
    DataSet query(db);
    query.open(QStringLiteral("select count(*) as n from points where dprid=? and pcode=?"),
               {dprid, pcode});
    return query.integer64(QStringLiteral("n")) > 0;
}
