#include "waverecording.h"

#include "database.h"
#include "postgreswave.h"
#include "sqlitewave.h"

std::unique_ptr<FrontierReader> makeFrontierReader(Database& db, ProjectId dprid) {
    // To be chosen by the store's engine (StoreEngine) once it has one.
    if (db.dialect() == Database::Dialect::Postgres)
        return std::make_unique<PostgresFrontierReader>(db, dprid);
    return std::make_unique<SqliteFrontierReader>(db, dprid);
}
