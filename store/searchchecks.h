#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QString>
#include <optional>

class Database;

// What every search asks of a project before it runs: whether its lengths can be summed, whether
// a negative one makes every route shorter without end, whether its start and end are still
// there. Each throws StoreError when the store fails.

// A connected edge and the value of its length column, as stored (text stays text).
struct EdgeLength {
    QString ecode;
    QString length;
    bool oneway = false;
};

// The first connected edge of project `dprid` (by id) whose length is set but is not an integer
// between -2^31 and 2^31 - 1: text, a fraction, or a larger number written by another program.
std::optional<EdgeLength> firstLengthNotInt32(Database& db, ProjectId dprid, LengthMode mode);

// The first connected edge of project `dprid` whose length is negative: the first two-way one by
// id, else the first one-way one.
std::optional<EdgeLength> firstNegativeLength(Database& db, ProjectId dprid, LengthMode mode);

// Whether project `dprid` has a point with the code `pcode`.
bool hasPoint(Database& db, ProjectId dprid, const QString& pcode);
