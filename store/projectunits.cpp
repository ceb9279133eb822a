/*
 * Reads and writes a project's length factor. The factor 1 is stored as no row, and a missing row
 * reads back as 1, so setting 1 simply removes what was there.
 */
#include "projectunits.h"

#include "database.h"
#include "dataset.h"

int lengthFactorOf(Database& db, ProjectId dprid) {
    DataSet query(db);
    query.open(QStringLiteral("select lengthFactor from projectunits where dprid=?"),
               {dprid.value()});
    return query.eof() ? 1 : query.integer(QStringLiteral("lengthFactor"));
}

void setLengthFactor(Database& db, ProjectId dprid, int factor) {
    db.exec(QStringLiteral("delete from projectunits where dprid=?"), {dprid.value()});
    if (factor != 1)
        db.exec(QStringLiteral("insert into projectunits (dprid, lengthFactor) values (?, ?)"),
                {dprid.value(), factor});
}
