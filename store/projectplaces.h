#pragma once

#include "projectid.h"

#include <QString>

class Database;

// Where an imported project lies: the text that turns its canvas pixels back into the
// coordinates of the file it came from (io/placement.h reads and writes it), kept in
// `projectplaces`. A project without a row (drawn here) lies in its pixels alone.

// The place of project `dprid`; empty when it has none. Throws StoreError.
QString placeOf(Database& db, ProjectId dprid);

// Keeps `definition` as the place of project `dprid` (no row for an empty one), in the caller's
// transaction. Throws StoreError.
void setPlace(Database& db, ProjectId dprid, const QString& definition);
