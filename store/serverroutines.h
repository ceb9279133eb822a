#pragma once

#include <QStringList>

class QSqlDatabase;

// The functions of ours on a server store (the wave's iterations), as this program's schema has
// them: each one's latest definition among the server's migrations (schema/migrations.h). A store
// is given them by a migration; these keep one whose functions were changed or dropped by hand
// from running others.

// The statements that give a store the functions: each one dropped first (another body may answer
// other columns), then its definition.
QStringList serverRoutineStatements();

// Whether the store on `connection` holds the functions with the bodies the schema gives them (one
// look-up in the catalogue).
bool serverRoutinesCurrent(QSqlDatabase& connection);

// Gives the store on `connection` the functions when it lacks them or holds other bodies, in one
// transaction; reads only when they are current. Answers whether it holds the current ones
// afterwards: a store that cannot be given them (no right to create functions there) is left as it
// was, and searches statement by statement.
bool refreshServerRoutines(QSqlDatabase& connection);
