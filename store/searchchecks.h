#pragma once

#include <QString>
#include <optional>

class Database;

// What every search asks of a project before it runs: whether its lengths can be summed, whether
// a negative one makes every route shorter without end, whether its start and end are still
// there. `lengthColumn` is "length" or "lengthCal"; any other name is refused (CommandError).
// Each throws StoreError when the store fails.

// A connected edge and the value of its length column, as stored (text stays text).
struct EdgeLength {
    QString ecode;
    QString length;
};

// The first connected edge of project `dprid` (by id) whose length is set but is not an integer
// between -2^31 and 2^31 - 1: text, a fraction, or a larger number written by another program.
std::optional<EdgeLength> firstLengthNotInt32(Database& db, int dprid, const QString& lengthColumn);

// The first connected edge of project `dprid` (by id) whose length is negative.
std::optional<EdgeLength> firstNegativeLength(Database& db, int dprid, const QString& lengthColumn);

// Whether project `dprid` has a point with the code `pcode`.
bool hasPoint(Database& db, int dprid, const QString& pcode);
