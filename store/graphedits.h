#pragma once

#include "graphchange.h"
#include "lengthmode.h"
#include "projectid.h"

#include <QString>
#include <QVariant>
#include <optional>

class Database;

// Edits of one project's graph as the drawing makes them. Each runs in one transaction and
// returns the rows it changed (GraphChange), so that it can be taken back; each throws
// StoreError, having changed nothing, when the store refuses it, and CommandError when the point
// or edge it names is not there.

// A point of a project as stored, with its id, as the drawing and its edits need it; its name and
// note whole, where the columns hold their first 50 characters (wholetexts.h).
struct StoredPoint {
    qint64 id = 0;
    QString code;
    QString name;
    QString memo;
    int x = 0; // empty reads as 0
    int y = 0;
    bool isBegin = false;
    bool isEnd = false;
};

// An edge row of a project as stored, with its id.
struct StoredEdge {
    qint64 id = 0;
    QString code;
    QString code1;
    QString code2;
    bool connected = false;
    QVariant length; // may be NULL
    QVariant lengthCal;
    bool oneway = false; // usable only from code1 to code2
};

enum class EndFlag { Begin, End };

std::optional<StoredPoint> findPoint(Database& db, ProjectId project, const QString& code);
std::optional<StoredEdge> findEdge(Database& db, ProjectId project, const QString& ecode);
// The edge row of the pair, whichever of the two is named first.
std::optional<StoredEdge> findEdgeBetween(Database& db, ProjectId project, const QString& a,
                                          const QString& b);
// The codes of the connected edges that end at the point.
QStringList connectedEdgesOf(Database& db, ProjectId project, const QString& code);

// The code a new point of the project gets: "P" and one more than the largest number among the
// project's codes.
QString nextPointCode(Database& db, ProjectId project);

struct NewPoint {
    QString code;
    GraphChange change;
};
// A new point at (x, y), named after its code. When the project holds an edge row for every pair
// of its points, as generated projects do, the new point gets an unconnected row to every other
// point: the other point first (it has the smaller id), in the order of their ids.
NewPoint addPoint(Database& db, ProjectId project, int x, int y);

// Moves the point; in the computed mode its connected edges' `lengthCal` follow.
GraphChange movePoint(Database& db, ProjectId project, const QString& code, int x, int y,
                      LengthMode mode);

// Connects the pair: its edge row gets `Relation` true (and `length`, when given); a pair
// without a row gets one, coded by the point with the smaller id first. In the computed mode its
// `lengthCal` is written too.
GraphChange connectPoints(Database& db, ProjectId project, const QString& a, const QString& b,
                          const std::optional<int>& length, LengthMode mode);
GraphChange disconnectEdge(Database& db, ProjectId project, const QString& ecode);
GraphChange setEdgeLength(Database& db, ProjectId project, const QString& ecode, int length);

// What a change of direction makes of an edge.
enum class EdgeDirection {
    OneWay,  // one-way from its first point to its second, as stored
    Reverse, // its ends swapped: Pcode1/Pcode2, Pname1/Pname2 and the order of its bends; its
             // code, lengths and whether it is one-way stay
    TwoWay,  // usable both ways again, its ends as they are
};
// Gives every edge of `ecodes` that direction, in one transaction; the bends' rows it reverses
// are recorded beside the edges'. An edge already so is left as it is.
GraphChange setEdgeDirection(Database& db, ProjectId project, const QStringList& ecodes,
                             EdgeDirection direction);

// Moves the start or end flag to the point, as the pickers do: every other point of the
// project loses it.
GraphChange setEndFlag(Database& db, ProjectId project, const QString& code, EndFlag flag);

// The one way a flag moves, for the drawing and the pickers alike: every point of the project
// that bears it loses it, then the point `code` gets it; the rows it changes are recorded. Runs in
// the caller's transaction.
void moveEndFlag(Database& db, ProjectId project, const QString& code, EndFlag flag,
                 ChangeRecorder& recorder);

// The columns `fields` of the row `id` of `table` take `values`, as an editor grid saves a row.
// Throws StoreError, having changed nothing, when the row is no longer there.
GraphChange updateRow(Database& db, GraphTable table, qint64 id, const QStringList& fields,
                      const QVariantList& values);

// The point's name and note; each cut at 50 characters in its column and kept whole beside it
// when longer. A text given as the column holds it keeps the whole text it had.
GraphChange editPoint(Database& db, ProjectId project, const QString& code, const QString& name,
                      const QString& memo);

// The point and every edge row that names it.
GraphChange deletePoint(Database& db, ProjectId project, const QString& code);
