/*
 * Reads and writes the one text that places a project. An empty text is stored as no row, and a
 * missing row reads back as empty.
 */
#include "projectplaces.h"

#include "database.h"
#include "dataset.h"

QString placeOf(Database& db, ProjectId dprid) {
    DataSet query(db);
    query.open(QStringLiteral("select definition from projectplaces where dprid=?"),
               {dprid.value()});
    return query.eof() ? QString() : query.text(QStringLiteral("definition"));
}

void setPlace(Database& db, ProjectId dprid, const QString& definition) {
    // Deleting first lets the same insert serve a new place and a changed one.
    db.exec(QStringLiteral("delete from projectplaces where dprid=?"), {dprid.value()});
    if (!definition.isEmpty())
        db.exec(QStringLiteral("insert into projectplaces (dprid, definition) values (?, ?)"),
                {dprid.value(), definition});
}
