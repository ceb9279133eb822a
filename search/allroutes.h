#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

class Database;

// Every shortest route of the last wave search, from the ties it recorded: the edges by which the
// wave reached each point at the clock it reached it. Each tie leads back to a point reached
// earlier, so they form a graph without cycles from the end point back to the start point, and
// every way back through it is a distinct shortest route (told apart by its edges). Edges of
// length 0 count only where the wave arrived by them.

// A count of routes, exact up to 2^64 - 1; larger counts stop there and say so.
struct RouteCount {
    quint64 value = 0;
    bool overflow = false; // the true count is larger than `value`

    // The count, or "超过 " + the largest exact count when it overflows.
    QString text() const;
};

// One shortest route, from the start point to the end point.
struct ShortestRoute {
    QStringList points;
    QStringList edges; // one fewer than points
};

struct AllRoutes {
    QString beginCode;
    QString endCode;
    RouteCount count;                  // 0 when the last search recorded no route
    std::vector<ShortestRoute> routes; // the first `limit` of them
};

// The start and end of the route the last search wrote, the number of its shortest routes and
// the first `limit` of them (in the order the wave recorded their ties). Nothing found (count 0)
// when the last search did not reach its end, or was not the wave search. Throws StoreError.
AllRoutes findAllShortestRoutes(Database& db, int limit = 100);
