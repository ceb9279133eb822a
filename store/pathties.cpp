/*
 * Stores and reads back the ties of a wave search, which are split between the tables path and
 * pathties. A search empties pathties, then adds to it; the readers combine it with path, so both
 * tables must come from the same search. Row ids carry the order in which the ties were met.
 */
#include "pathties.h"

#include "database.h"
#include "dataset.h"
#include "rowbatch.h"

#include <QVariantList>
#include <algorithm>

void clearTies(Database& db) {
    db.exec(QStringLiteral("delete from pathties"));
}

void addTies(Database& db, const std::vector<TieRow>& rows) {
    // A few rows an iteration at most; a hundred a statement past that.
    QVariantList values;
    values.reserve(qsizetype(rows.size()) * 3);
    // The order of the three values must match the column list below; 250 rows give 750 values,
    // sent as 100, 100 and 50 rows.
    for (const TieRow& row : rows)
        values << row.pcode << row.subpcode << row.ecode;
    insertInChunks(db, QStringLiteral("insert into pathties (pcode,subpcode,ecode) values"), 3,
                   values, 100);
}

// Leaves out the end point's own path rows, because pathties holds all its ties and they would
// come twice.
std::vector<TieRow> readTies(Database& db, const QString& endCode) {
    DataSet query(db);
    query.open(QStringLiteral("select count(*) as n from path where pcode=?"), {endCode});
    if (query.integer64(QStringLiteral("n")) == 0)
        return {};
    // Kept rows first, then the ties, each in id order: said by the outer order, which neither
    // engine promises for a union of ordered parts.
    query.open(QStringLiteral("select pcode, subpcode, ecode from (select 0 as part, id, pcode,"
                              " subpcode, ecode from path where pcode<>? union all select 1, id,"
                              " pcode, subpcode, ecode from pathties) as parts order by part, id"),
               {endCode});
    std::vector<TieRow> rows;
    rows.reserve(size_t(query.recordCount()));
    for (query.first(); !query.eof(); query.next())
        rows.push_back({query.text(QStringLiteral("pcode")), query.text(QStringLiteral("subpcode")),
                        query.text(QStringLiteral("ecode"))});
    return rows;
}

std::optional<RouteEnds> lastRouteEnds(Database& db) {
    DataSet query(db);
    query.open(QStringLiteral("select pcode from path order by id desc limit 1"));
    if (query.recordCount() == 0)
        return std::nullopt;
    RouteEnds ends;
    ends.endCode = query.text(QStringLiteral("pcode"));
    // With the rows (E, S), (P, S), (E, P) in id order, the last gives the end E and the first row
    // of E gives the start S.
    query.open(QStringLiteral("select subpcode from path where pcode=? order by id limit 1"),
               {ends.endCode});
    ends.beginCode = query.text(QStringLiteral("subpcode"));
    return ends;
}
