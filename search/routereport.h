#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QString>
#include <QStringList>

class DataSet;

// Where the report shows a route edge: the drawing's line of that edge code, when it has one.
class RouteMarker {
public:
    virtual ~RouteMarker() = default;
    // Draws the edge `ecode` as part of the route (4 wide, red); nothing when it is not drawn.
    virtual void markEdge(const QString& ecode) = 0;
};

// The end point's route read back from `path`, with each edge's length.
struct RouteReport {
    QStringList points;    // from the start point to the end point
    QStringList edges;     // the route's edge codes, in route order
    QList<qint64> lengths; // each route edge's length, in route order; a missing one reads 0
    qint64 total = 0;      // the sum of the edges' lengths; a missing length counts 0
    // The route told street by street (routedirections.h), one line a step, on a project that
    // lies on the earth; empty on any other.
    QStringList directions;

    // The point codes joined by "--", as "P1--P3--P5".
    QString routeText() const;
    // "总长度：" + total + line feed, carriage return + route text.
    QString message() const;
    // Hands every route edge to `marker`, in route order.
    void mark(RouteMarker& marker) const;
};

// Reads the route of `endCode` from `path` in the order written, each edge with its length of
// `mode` in the project `dprid`. The last row is the closing row: it adds the end point's code and
// nothing else, even where an edge happens to bear its code. Throws StoreError.
RouteReport ReadRoute(DataSet& query, ProjectId dprid, const QString& endCode, LengthMode mode);
