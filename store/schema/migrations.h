#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// The store's structure, one version after another. Each engine's whole schema stands in this
// folder as numbered migrations (sqlite/0001_….sql, postgresql/0001_….sql, …), built into the
// program; a store records the version it has reached in the one-row table `lumbrel_schema`.
// A store without that table was written before versions were recorded: its four graph tables
// make it version 1, and the later migrations make what it may lack and leave what it holds.
//
// On open, the migrations above the store's version run in one transaction, which records the new
// version: a store is migrated whole or left as it was. A store whose version is above the
// program's is refused and left untouched, as is one that is not ours at all. A store at the
// program's version is only read.

enum class SchemaEngine { Sqlite, Postgres };

// The version this program writes: the number of its last migration for `engine`.
int programSchemaVersion(SchemaEngine engine);

// The statements of migration `version` for `engine`. Throws StoreError when it has none.
QStringList migrationStatements(SchemaEngine engine, int version);

// Every statement that makes a new store of `engine` in an empty database, in the caller's
// transaction: all migrations, the version they reach, and the demonstration project.
QStringList newStoreStatements(SchemaEngine engine);

// Brings the store file open on `connection` (not yet tuned: its journal is not changed before it
// is known to be ours) to the program's version. `fileName` names it in the messages. Throws
// StoreError, with the file as it was, when it is not a store of ours, is newer than the program,
// or cannot be migrated.
void migrateFileStore(QSqlDatabase& connection, const QString& fileName);

// Brings the database on a server open on `connection` to the program's version: an empty one
// becomes a new store with the demonstration project. `shown` names it in the messages. Throws
// StoreError, with the database as it was, as migrateFileStore() does. Serialised with other
// programs that open the same database at the same time.
void migrateServerStore(QSqlDatabase& connection, const QString& shown);
