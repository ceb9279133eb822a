#pragma once

#include "projectid.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

class Database;

// What a route's directions are told from: whether the project lies on the earth, and the places,
// names and bends of the route's points and edges. Each throws StoreError when the store fails.

// Whether project `dprid` lies on the earth: the first word of its place's definition
// (`projectplaces`) is "lonlat". A project without a place does not.
bool liesOnEarth(Database& db, ProjectId dprid);

struct StreetPoint {
    QString name; // the whole name
    QPoint place; // in canvas pixels
};

struct StreetEdge {
    QString pcode1;            // the point its bends start from
    QString street;            // the whole note, which holds a road's street name
    std::vector<QPoint> bends; // from its first point to its second
};

// The route's points and edges by code.
struct RouteStreets {
    QHash<QString, StreetPoint> points;
    QHash<QString, StreetEdge> edges;
};

// The points `pointCodes` and the edges `edgeCodes` of project `dprid`, a few hundred codes a
// statement; a code the project lacks is left out. Where a code is borne twice, the first row by
// id counts.
RouteStreets readRouteStreets(Database& db, ProjectId dprid, const QStringList& pointCodes,
                              const QStringList& edgeCodes);
