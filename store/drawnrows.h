#pragma once

#include "lengthmode.h"
#include "projectid.h"

class DataSet;

// The drawing's reads, opened on `query` as snapshots: the points of project `dprid` (pcode,
// pname, px, py, isbegin, isend), and its connected edges (ecode, pcode1, pcode2, the length
// column of `mode` under its own name, and bends: the edge's bends as bendsText() writes them,
// empty for a straight edge). Throw StoreError.
void openDrawnPoints(DataSet& query, ProjectId dprid);
void openDrawnEdges(DataSet& query, ProjectId dprid, LengthMode mode);
