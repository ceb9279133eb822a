#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QString>
#include <QStringList>

class Database;

// The rules every search applies to a project before it runs, the wave and the in-memory
// algorithms alike, each refusing with the same message. Each throws CommandError with that
// message, or StoreError when the store fails.

// Refuses when a connected edge's length of `mode` is set but is not a 32-bit integer:
// summed as a number it would give a wrong route that reads as right.
void refuseLengthsNotInt32(Database& db, ProjectId dprid, LengthMode mode);

// Refuses when the project no longer holds the start point `beginCode` or the end point
// `endCode` (another program may have deleted them since they were found).
void refuseMissingEnds(Database& db, ProjectId dprid, const QString& beginCode,
                       const QString& endCode);

// What a negative length means on a two-way edge, naming the edge: walked back and forth it
// makes every route shorter without end, so no route is the shortest.
QString negativeLengthText(const QString& ecode, const QString& length);

// A cycle of negative length over one-way edges, its points in the order walked (the first again
// at the end) and its edges: walked round it makes every route shorter without end.
QString negativeCycleText(const QStringList& points, const QStringList& edges, qint64 total);

// A one-way edge of negative length, which `caption` (an algorithm that takes the nearest point
// as final) cannot walk: the algorithms that can are named.
QString negativeOneWayText(const QString& ecode, const QString& length, const QString& caption);

// After the wave's report: a line break and negativeLengthText() for the first connected edge of
// negative length of `mode` (negativeOneWayText() for a one-way one); empty when there is none.
QString waveNegativeLengthNote(Database& db, ProjectId dprid, LengthMode mode);
