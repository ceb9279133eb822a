#include "pathties.h"

#include "database.h"
#include "dataset.h"

#include <QVariantList>
#include <algorithm>

namespace {

bool tiesTableExists(Database& db) {
    DataSet query(db);
    query.open(QStringLiteral("PRAGMA table_info(pathties)"));
    return query.recordCount() > 0;
}

} // namespace

void clearTies(Database& db) {
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS pathties (id INTEGER PRIMARY KEY"
                           " AUTOINCREMENT, pcode VARCHAR(110), subpcode VARCHAR(110),"
                           " ecode VARCHAR(220))"));
    db.exec(QStringLiteral("delete from pathties"));
}

void addTies(Database& db, const std::vector<TieRow>& rows) {
    // A few rows an iteration at most; a hundred a statement past that.
    constexpr size_t chunk = 100;
    for (size_t first = 0; first < rows.size(); first += chunk) {
        const size_t count = std::min(chunk, rows.size() - first);
        QString sql = QStringLiteral("insert into pathties (pcode,subpcode,ecode) values (?,?,?)");
        QVariantList values;
        for (size_t i = 0; i < count; ++i) {
            if (i > 0)
                sql += QStringLiteral(",(?,?,?)");
            const TieRow& row = rows[first + i];
            values << row.pcode << row.subpcode << row.ecode;
        }
        db.exec(sql, values);
    }
}

std::vector<TieRow> readTies(Database& db, const QString& endCode) {
    DataSet query(db);
    query.open(QStringLiteral("select count(*) as n from path where pcode=?"), {endCode});
    if (query.integer64(QStringLiteral("n")) == 0)
        return {};
    const QString others =
        QStringLiteral("select pcode, subpcode, ecode from path where pcode<>? order by id");
    if (tiesTableExists(db))
        query.open(QStringLiteral("select * from (") + others +
                       QStringLiteral(") union all select * from (select pcode, subpcode, ecode"
                                      " from pathties order by id)"),
                   {endCode});
    else
        query.open(others, {endCode});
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
    query.open(QStringLiteral("select subpcode from path where pcode=? order by id limit 1"),
               {ends.endCode});
    ends.beginCode = query.text(QStringLiteral("subpcode"));
    return ends;
}
