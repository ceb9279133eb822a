#pragma once

#include "projectid.h"
#include "workprogress.h"

#include <QtGlobal>
#include <functional>

class Database;

// Generation of a new user project: its points, then one candidate edge for every pair of them;
// and the clearing of a project before it.
//
// Each generation runs in one transaction: it stores the whole set or nothing, so a failed or
// cancelled run can simply be started again. Progress is reported every few thousand rows.

// Rows between two progress reports.
inline constexpr qint64 ProgressStep = 2000;

// Deletes every point and edge of project `dprid`, and its length factor, in one transaction.
// Throws StoreError, having deleted nothing.
void clearProject(Database& db, ProjectId dprid);

// True when the user project (dprid 1) has at least one point, or one edge.
bool userProjectHasPoints(Database& db);
bool userProjectHasEdges(Database& db);

// Stores the points P1 to Pcount of the user project, each named after its code, in that order.
// Returns false, having stored nothing, when the progress callback cancels. Throws StoreError,
// having stored nothing, when the store fails.
bool generatePoints(Database& db, int count, const CountedProgress& progress = {});

// Stores for every pair of the user project's points, taken by ascending id (the outer point,
// then the inner one with the larger id), an unconnected edge without length: code and names of
// the outer point first. Returns false, having stored nothing, when cancelled. Throws StoreError,
// having stored nothing, when the store fails.
bool generateCandidateEdges(Database& db, const CountedProgress& progress = {});
