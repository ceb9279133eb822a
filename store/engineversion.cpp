#include "engineversion.h"

#include "database.h"
#include "dataset.h"

#include <libpq-fe.h>
#include <sqlite3.h>

QString engineVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}

QString serverClientVersion() {
    // Since version 10 the number is major * 10000 + minor.
    const int version = PQlibVersion();
    return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000);
}

QString storeEngine(Database& db) {
    if (db.dialect() == Database::Dialect::Sqlite)
        return QStringLiteral("SQLite ") + engineVersion();
    DataSet query(db);
    query.open(QStringLiteral("select current_setting('server_version') as version"));
    // "15.18 (Debian 15.18-0+deb12u1)": the number alone.
    return QStringLiteral("PostgreSQL ") +
           query.text(QStringLiteral("version")).section(QLatin1Char(' '), 0, 0);
}
