#pragma once

#include <QString>

class Database;

// The version of the SQLite library the program links (the system's), as "3.40.1".
QString engineVersion();
// The version of the PostgreSQL client library the program links, as "15.18".
QString serverClientVersion();
// The engine the open store `db` runs on, with its version: "SQLite 3.40.1", or
// "PostgreSQL 15.18" as the server reports its own. Throws StoreError.
QString storeEngine(Database& db);
