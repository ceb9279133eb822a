#pragma once

#include "coderules.h"
#include "projectid.h"
#include "workprogress.h"

#include <QPoint>
#include <QString>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

class Database;

// The rows of one project as a whole: what import, export and the benchmarks read and write.

struct PointRow {
    QString code;
    QString name;
    QString memo;
    int x = 0;
    int y = 0;
    bool isBegin = false;
    bool isEnd = false;
};

// A connected edge; `first` and `second` index the project's points in id order. A two-way edge
// has first < second; a one-way edge leads from `first` to `second` only, whichever is smaller.
// A length that is not set is a null QVariant.
struct EdgeRow {
    int first = 0;
    int second = 0;
    QVariant length;
    QVariant lengthCal;
    QString memo;
    // The way the edge takes between its points, in canvas pixels, from `first` to `second`,
    // without the points themselves; empty for a straight edge.
    std::vector<QPoint> bends;
    bool oneway = false;
};

struct ProjectRows {
    std::vector<PointRow> points; // in id order
    std::vector<EdgeRow> edges;   // in id order
    // What the lengths of the file the project came from were multiplied by to give the stored
    // whole numbers (1 when they were whole already, or the project was made here).
    int lengthFactor = 1;
    // Where the project lies: how its pixels turn back into the coordinates of the file it came
    // from (io/placement.h); empty for a project drawn here.
    QString placement;
};

struct ProjectCounts {
    qint64 points = 0;
    qint64 connectedEdges = 0;
};

// How many points and connected edges project `dprid` has. Throws StoreError.
ProjectCounts countProject(Database& db, ProjectId dprid);
// How many of its connected edges are one-way. Throws StoreError.
qint64 countOneWayEdges(Database& db, ProjectId dprid);

// The points of project `dprid` and its connected edges, both in id order, its length factor and
// its place.
// An edge naming a code that no point of the project bears is left out. Throws StoreError.
ProjectRows readProject(Database& db, ProjectId dprid);

// Replaces project `dprid` with `rows` in one transaction: its old points and edges go, the
// points are stored in order with codes P1..Pn, then the edges with their codes and the names of
// both points copied, a one-way edge's in its direction (its code and Pcode1 those of its tail);
// its length factor and place are those of `rows`. Only the given (connected) edges are stored.
// Names and notes are cut to the column width. Returns false, having changed nothing, when
// `progress` cancels; throws StoreError, having changed nothing, when the store fails.
bool replaceProject(Database& db, ProjectId dprid, const ProjectRows& rows,
                    const CountedProgress& progress = {});
