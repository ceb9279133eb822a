#pragma once

#include "projectid.h"

class Database;

// The unit a project's lengths are stored in, told by the factor that the lengths of the file it
// was imported from were multiplied by (a file in kilometres stored ×1000 holds metres). Kept in
// a table of our own (`projectunits`). A project without a row has the factor 1.

// The length factor of project `dprid`. Throws StoreError.
int lengthFactorOf(Database& db, ProjectId dprid);

// Keeps `factor` as the length factor of project `dprid` (no row for 1), in the caller's
// transaction. Throws StoreError.
void setLengthFactor(Database& db, ProjectId dprid, int factor);
