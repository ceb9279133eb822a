#pragma once

#include <QString>
#include <optional>
#include <vector>

class Database;

// The ties a wave search meets: every edge by which the wave reached a point at the clock that
// point was reached, not only the one `path` keeps. `path` already holds the first tie of every
// reached point other than the end point; the table `pathties`, a scratch table of ours, holds the
// others and every tie of the end point, one row (pcode, subpcode, ecode) each: the point, the
// point the wave came from and the edge. Each throws StoreError when the store fails.

// One tie: the point reached, the point the wave came from, the edge.
struct TieRow {
    QString pcode;
    QString subpcode;
    QString ecode;
};

// Empties `pathties`. The wave search calls it when it empties
// `path`, and so does every other search that writes a route, whose ties are not recorded.
void clearTies(Database& db);

// Adds `rows` to `pathties` in their order.
void addTies(Database& db, const std::vector<TieRow>& rows);

// Every tie of the last wave search towards `endCode`: the `path` rows of the points other than
// `endCode`, then the rows of `pathties`. Empty when `path` holds no route of `endCode`.
std::vector<TieRow> readTies(Database& db, const QString& endCode);

// The start and end point of the route in `path`: the end is the point of its last row (the
// closing row), the start the point its first row of that end comes from. Nothing when `path` is
// empty.
struct RouteEnds {
    QString beginCode;
    QString endCode;
};
std::optional<RouteEnds> lastRouteEnds(Database& db);
