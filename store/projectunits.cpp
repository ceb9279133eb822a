#include "projectunits.h"

#include "database.h"
#include "dataset.h"

namespace {

bool tableExists(Database& db) {
    return db.hasTable(QStringLiteral("projectunits"));
}

} // namespace

int lengthFactorOf(Database& db, ProjectId dprid) {
    if (!tableExists(db))
        return 1;
    DataSet query(db);
    query.open(QStringLiteral("select lengthFactor from projectunits where dprid=?"),
               {dprid.value()});
    return query.eof() ? 1 : query.integer(QStringLiteral("lengthFactor"));
}

void setLengthFactor(Database& db, ProjectId dprid, int factor) {
    if (factor == 1 && !tableExists(db))
        return;
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS projectunits ("
                           "dprid INTEGER PRIMARY KEY, lengthFactor INTEGER NOT NULL)"));
    db.exec(QStringLiteral("delete from projectunits where dprid=?"), {dprid.value()});
    if (factor != 1)
        db.exec(QStringLiteral("insert into projectunits (dprid, lengthFactor) values (?, ?)"),
                {dprid.value(), factor});
}
