#pragma once

#include <QStringList>

class QSqlDatabase;

// The wave's side of a server store (store/sql/routines_pg.sql: the frontier's index and the
// wave's function), kept as this program has it. A store holds a small function of ours,
// `lumbrel_routines_version`, whose body names a digest of that file; when it differs (a store
// made or last opened by another version of the program) the store is given the file's routines
// again.

// The statements that give a store the routines and their version mark: each function of the
// file dropped first (an older one may answer other columns), then the file's statements, then
// the mark.
QStringList serverRoutineStatements();

// Whether the store on `connection` holds the file's routines: its functions of ours, the mark
// among them, have the bodies the file gives them (one look-up in the catalogue).
bool serverRoutinesCurrent(QSqlDatabase& connection);

// Gives the store on `connection` the file's routines when it lacks them or holds others, in
// one transaction. Answers whether it holds the current ones afterwards: a store that cannot be
// given them (no right to create functions there) is left as it was, and searches statement by
// statement.
bool refreshServerRoutines(QSqlDatabase& connection);
