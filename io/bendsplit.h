#pragma once

#include "graphbuilder.h"

// Splitting an imported graph's edges at their bends, so that a route can start or end at any
// vertex of a road.
//
// Each bend becomes a point of its own (named by its code, as unnamed points are), appended after
// the graph's points in the order of the edges; each bent edge becomes the pieces between its
// ends and bends, in its place and with its note. A piece's length is its share of the edge's by
// the pieces' lengths on the canvas, rounded so that the pieces add up to the edge's stored
// length; its computed length is that of a straight edge. The pieces of a one-way edge are one-way
// along it. Bends that land on the same pixel as the place before them count once.

// How many points and edges the graph has, and would have split at its bends.
struct BendSplitCounts {
    qsizetype points = 0;
    qsizetype edges = 0;
    qsizetype splitPoints = 0;
    qsizetype splitEdges = 0;
};
BendSplitCounts bendSplitCounts(const ImportedGraph& graph);

// Whether some edge of the graph has bends.
bool hasBends(const ImportedGraph& graph);

// Splits every bent edge of `graph` at its bends; the lengths must have their factor applied.
void splitAtBends(ImportedGraph& graph);
