#pragma once

#include <QString>
#include <QtGlobal>
#include <utility>
#include <vector>

class Database;

// A seeded random geometric graph for the benchmarks.
//
// `n` points in a square; each joined to its nearest neighbours, nearest first round by round,
// until `m` edges are chosen. Hand-entered lengths are the distances plus up to 10 %. The start
// is the point nearest one corner, the end the farthest point it reaches.
struct RandomGraph {
    struct Edge {
        int a = 0; // the smaller point index
        int b = 0;
        int length = 0; // hand-entered
    };
    std::vector<std::pair<int, int>> xy;
    std::vector<Edge> edges;
    int begin = 0;
    int end = 0;
};

// The code of point `i` (0-based): P1, P2, ...; an edge's code is its two codes, smaller first.
QString benchPointCode(int i);

RandomGraph makeRandomGraph(int n, int m, quint32 seed);

// A road-like graph: a `side` x `side` grid, 100 pixels apart, each edge left out with the
// chance `missingTenths` in ten, hand-entered lengths 50 to 150; start in one corner, end in the
// opposite one (which may be cut off: see reachesEnd).
RandomGraph makeGridGraph(int side, int missingTenths, quint32 seed);

// A chain of `n` points from the start to the end, hand-entered lengths 1 to 100.
RandomGraph makeChainGraph(int n, quint32 seed);

// Whether the graph's end can be reached from its start.
bool reachesEnd(const RandomGraph& g);

// Stores the graph as the user project (dprid 1): its points and only its connected edges, with
// the computed lengths filled in.
void storeGraph(Database& db, const RandomGraph& graph);

// For a user project already generated with the graph's number of points and all candidate
// edges: gives the points their places and start/end flags, and connects the graph's edges with
// their hand-entered lengths, as a user would in the editors.
void connectCandidates(Database& db, const RandomGraph& graph);
