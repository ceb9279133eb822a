#pragma once

struct sqlite3;
class Database;

// The SQLite connection beneath the store's connection (Qt's QSQLITE driver); null when the
// store's driver is another. Kept for the wave's frontier reader until it reads through its
// engine (SqliteEngine::handle()).
sqlite3* engineHandle(Database& db);
