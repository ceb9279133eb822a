#pragma once

struct sqlite3;
class Database;

// The SQLite connection beneath the store's connection (Qt's QSQLITE driver), for the few places
// that step statements or watch them through the engine's own interface; null when the store's
// driver is another.
sqlite3* engineHandle(Database& db);
