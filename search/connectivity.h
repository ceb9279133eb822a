#pragma once

#include "searchprogress.h"

#include <QString>

class Database;
class DataSet;

// Whether the end point can be reached from the start point over the connected edges of the
// project `dprid`.
//
// Empties the scratch table `islink`, fills it with one row (pa, pb) per connected edge of the
// project, floods it from `beginCode` (FloodFrom) and looks for rows that still name `endCode`.
// An end point that no connected edge touches is not connected; a point is connected to itself.
// `fill` and `walk` are left open on their last statements; `islink` keeps the collapsed rows.
// Runs as one command transaction, committed also when an error or the user (through
// `progress`, told of every point the flood reaches) ends it. Throws StoreError or
// SearchCancelled.
bool CheckConnected(Database& db, DataSet& fill, DataSet& walk, const QString& dprid,
                    const QString& beginCode, const QString& endCode,
                    SearchProgress* progress = nullptr);

// Collapses every `islink` row reachable from `code` so that both of its ends read `beginCode`.
//
// Depth first, in the order in which each point's neighbours are listed, with a stack of its own
// rather than the call stack, so that a chain of any length is flooded. A point whose rows were
// collapsed already lists no neighbours and ends at once; the start point is never entered again,
// so an edge from the start point to itself cannot keep the flood going. Throws StoreError, or
// SearchCancelled when `progress` says stop.
void FloodFrom(Database& db, const QString& beginCode, const QString& code,
               SearchProgress* progress = nullptr);
