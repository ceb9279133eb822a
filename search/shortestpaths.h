#pragma once

#include "projectgraph.h"

#include <limits>
#include <optional>
#include <vector>

// Shortest routes over a ProjectGraph, each computed by Boost Graph's algorithm of that name.
// A two-way edge is walked both ways, a one-way edge from `a` to `b` only. Point and edge numbers
// are indices into the graph.

inline constexpr qint64 NoDistance = std::numeric_limits<qint64>::max();

// A route from one point to another: points.size() == edges.size() + 1; one point, no edge,
// from a point to itself.
struct Route {
    std::vector<int> points;
    std::vector<int> edges;
};

// What a single-source algorithm found.
struct SourceDistances {
    std::vector<qint64> distance; // NoDistance where the point was not reached
    std::vector<int> via;         // the edge over which each point was last reached; -1 none
    int settled = 0;              // points taken as final (Bellman-Ford: points reached)
    // Bellman-Ford only: a two-way edge of negative length that the source reaches (the first
    // in the graph's order), which makes every route shorter without end; -1 when there is none.
    int negativeEdge = -1;
    // Bellman-Ford only, when no such edge: a cycle of negative length over one-way edges that
    // the source reaches (see negativeCycle()).
    std::optional<Route> negativeCycle;

    // The route to `target` along `via`, nothing when it was not reached.
    std::optional<Route> routeTo(const ProjectGraph& graph, int source, int target) const;
};

// All-pairs distances, row by row: at(from, to), NoDistance where unreachable.
struct DistanceMatrix {
    int size = 0;
    std::vector<qint64> cells;

    qint64 at(int from, int to) const { return cells[size_t(from) * size_t(size) + size_t(to)]; }
};

// The first edge (in the graph's order) of negative length that can be entered from a point
// `source` reaches, or that exists at all when `source` is -1; -1 when there is none. With
// `twoWayOnly` only two-way edges count: walked back and forth, each is a cycle by itself.
int firstNegativeEdge(const ProjectGraph& graph, int source = -1, bool twoWayOnly = false);

// A cycle of negative length along the edges' directions that can be reached from `source`, or
// anywhere when `source` is -1: its points (the first again at the end) and its edges, in the
// order it is walked, from its first point in the graph's order. Nothing when there is none.
std::optional<Route> negativeCycle(const ProjectGraph& graph, int source = -1);

// Dijkstra from `source`, ending when `target` is settled. Lengths must not be negative.
SourceDistances dijkstraRoutes(const ProjectGraph& graph, int source, int target);

// The A* heuristic's factor: the smallest ratio of length to straight-line distance over the
// edges whose two points stand apart; 0 when there is no such edge or the ratio is 0 or less.
double aStarRatio(const ProjectGraph& graph);

// A* from `source` to `target` with the heuristic straight-line distance to `target` times
// aStarRatio(): it never overestimates, so the distance found is the shortest. Ends when
// `target` is settled. Lengths must not be negative.
SourceDistances aStarRoutes(const ProjectGraph& graph, int source, int target);

// Bellman-Ford from `source`, negative lengths allowed. When it finds a two-way edge of negative
// length that can be reached (walked back and forth it makes every route shorter without end), it
// names it in `negativeEdge`, else a cycle of negative length in `negativeCycle`, and only which
// points are reached holds.
SourceDistances bellmanFordRoutes(const ProjectGraph& graph, int source);

// Floyd-Warshall and Johnson over all pairs; nothing when a cycle is negative (an undirected
// graph: when any edge is).
std::optional<DistanceMatrix> floydDistances(const ProjectGraph& graph);
std::optional<DistanceMatrix> johnsonDistances(const ProjectGraph& graph);

// A shortest route between two points read back from all-pairs distances: from `to`, edges
// whose length makes up the difference of the two distances lead back to `from`. Nothing when
// `to` cannot be reached.
std::optional<Route> routeFromMatrix(const ProjectGraph& graph, const DistanceMatrix& matrix,
                                     int from, int to);
