#pragma once

#include <QString>

class DataSet;

// The drawing's reads, opened on `query` as snapshots: the points of project `dprid` (pcode,
// pname, px, py, isbegin, isend), and its connected edges (ecode, pcode1, pcode2 and the length
// column `lengthColumn`, "length" or "lengthCal", under its own name). Throw StoreError.
void openDrawnPoints(DataSet& query, int dprid);
void openDrawnEdges(DataSet& query, int dprid, const QString& lengthColumn);
