/*
 * Leaves the choice of frontier reader to the store's engine.
 */
#include "waverecording.h"

#include "database.h"
#include "storeengine.h"

std::unique_ptr<FrontierReader> makeFrontierReader(Database& db, ProjectId dprid) {
    return db.engine().frontierReader(db, dprid);
}
