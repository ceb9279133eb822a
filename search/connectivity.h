#pragma once

#include "projectid.h"
#include "searchprogress.h"

#include <QString>

class Database;
class DataSet;

// Whether the end point can be reached from the start point over the connected edges of the
// project `dprid`, a one-way edge only from its first end to its second.
//
// Empties the scratch table `islink`, fills it with one row (pa, pb) per connected edge of the
// project, collapsed where `beginCode` reaches it as FloodFrom collapses it, in one pass, and
// looks for rows that still name `endCode`.
// An end point that no connected edge touches is not connected; a point is connected to itself.
// `fill` and `walk` are left open on their last statements; `islink` keeps the collapsed rows.
// Runs as one command transaction, committed also when an error or the user (through
// `progress`, told of every point the flood reaches) ends it; on a server the user's stop ends
// the fill at once, leaving `islink` empty. Throws StoreError or SearchCancelled.
bool CheckConnected(Database& db, DataSet& fill, DataSet& walk, ProjectId dprid,
                    const QString& beginCode, const QString& endCode,
                    SearchProgress* progress = nullptr);

// Collapses every `islink` row reachable from `code` so that both of its ends read `beginCode`.
//
// One statement: the engine walks the rows from `code` through both of their ends, each point
// once, by the rows' indexes, then collapses every row at a point it reached. No call stack grows
// with the graph, so a chain of any length is flooded. `progress` is told while the statement
// runs; when the user asks to stop, the statement still completes (on a server it ends at once,
// changing nothing) and SearchCancelled follows. Throws StoreError or SearchCancelled.
void FloodFrom(Database& db, const QString& beginCode, const QString& code,
               SearchProgress* progress = nullptr);
