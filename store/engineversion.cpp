/*
 * Answers version texts: the libraries' from their engine classes, the open store's from its own
 * engine.
 */
#include "engineversion.h"

#include "database.h"
#include "postgresengine.h"
#include "sqliteengine.h"

QString engineVersion() {
    return SqliteEngine::libraryVersion();
}

QString serverClientVersion() {
    return PostgresEngine::clientVersion();
}

QString storeEngine(Database& db) {
    return db.engine().describe(db);
}
