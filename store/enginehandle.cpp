/*
 * Hands on the raw SQLite connection that SqliteEngine finds for the store.
 */
#include "enginehandle.h"

#include "sqliteengine.h"

sqlite3* engineHandle(Database& db) {
    return SqliteEngine::handle(db);
}
