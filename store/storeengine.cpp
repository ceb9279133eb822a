/*
 * Parses a store's name and builds the matching engine: PostgreSQL when it names a server,
 * otherwise SQLite on its file.
 */
#include "storeengine.h"

#include "postgresengine.h"
#include "sqliteengine.h"
#include "storename.h"

std::unique_ptr<StoreEngine> StoreEngine::forName(const QString& name) {
    const StoreName parsed = StoreName::parse(name);
    if (parsed.server)
        return std::make_unique<PostgresEngine>(parsed);
    return std::make_unique<SqliteEngine>(parsed.file);
}
