#pragma once

#include "projectid.h"

class DataSet;

// Writes into `lengthCal` the truncated straight-line distance between the end points of every
// connected edge of the project `dprid`. The edges are walked on `walk` (a snapshot, so the updates
// cannot disturb it); each length is written on `update` as its row is walked, by edge code alone,
// so an edge of the other project with the same code gets the same value until its own project is
// recomputed. A missing point or an empty coordinate counts as 0. The updates are one command
// transaction, committed also when an error ends them (a part of the caller's, when one is open).
// Throws StoreError.
void UpdateLengthCal(DataSet& walk, DataSet& update, ProjectId dprid);

// The truncated distance between (x1, y1) and (x2, y2): squares exact, sum and root in floating
// point, cut toward zero.
int truncatedDistance(int x1, int y1, int x2, int y2);
