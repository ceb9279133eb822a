/*
 * Builds the in-memory graph from the project's rows and answers separately whether two points are
 * connected at all. Points get consecutive indices as they are added, and edges refer to those
 * indices, so points go in before edges. The connectivity question reads its own edge list from
 * the store, since the graph lacks edges without a length.
 */
#include "projectgraph.h"

#include "graphread.h"

#include <algorithm>
#include <boost/pending/disjoint_sets.hpp>
#include <deque>

namespace {

// Breadth first from `ends.from`, a two-way edge both ways, a one-way edge from its first end.
bool reachableAlongDirections(const EdgeEnds& ends) {
    // Each point lists where it leads: a pair (2, 5) puts 5 under 2, and also 2 under 5 unless it
    // is one-way.
    std::vector<std::vector<int>> next(size_t(ends.pointCount));
    for (size_t i = 0; i < ends.pairs.size(); ++i) {
        const auto [p, q] = ends.pairs[i];
        next[size_t(p)].push_back(q);
        if (!ends.oneway[i])
            next[size_t(q)].push_back(p);
    }
    std::vector<bool> seen(size_t(ends.pointCount), false);
    seen[size_t(ends.from)] = true;
    std::deque<int> queue{ends.from};
    while (!queue.empty()) {
        const int point = queue.front();
        queue.pop_front();
        for (const int q : next[size_t(point)])
            if (!seen[size_t(q)]) {
                // Marked when queued, not when taken out, so a point enters the queue once and
                // cycles come to an end.
                seen[size_t(q)] = true;
                queue.push_back(q);
            }
    }
    return seen[size_t(ends.to)];
}

} // namespace

void ProjectGraph::reserve(int points, int edgeCount) {
    codes.reserve(points);
    places.reserve(size_t(points));
    m_index.reserve(size_t(points));
    edges.reserve(size_t(edgeCount));
    m_pairs.reserve(edgeCount);
}

int ProjectGraph::indexOf(const QString& code) const {
    const auto found = m_index.find(code);
    return found != m_index.end() ? found->second : -1;
}

int ProjectGraph::addPoint(const QString& code, QPoint place) {
    const int index = int(codes.size());
    // Codes A, B, A return 0, 1, 0. The repeat leaves early and its place is dropped, which keeps
    // `codes` and `places` the same length.
    const auto [found, added] = m_index.try_emplace(code, index);
    if (!added)
        return found->second;
    codes << code;
    places.push_back(place);
    return index;
}

void ProjectGraph::addEdge(int a, int b, qint64 length, const QString& ecode, bool oneway) {
    const auto [low, high] = oneway ? std::pair(a, b) : std::pair(std::min(a, b), std::max(a, b));
    // Both indices share one key, the first in the upper 32 bits. Two-way edges 7-3 and 3-7 both
    // become (3, 7), while one-way edges keep their direction and so stay apart.
    const quint64 pair = (quint64(quint32(low)) << 32) | quint32(high);
    QHash<quint64, int>& joined = oneway ? m_arcs : m_pairs;
    const auto found = joined.constFind(pair);
    if (found == joined.constEnd()) {
        joined.insert(pair, int(edges.size()));
        edges.push_back({a, b, length, ecode, oneway});
        directed = directed || oneway;
    } else if (length < edges[*found].length) {
        // Overwritten in place, so the index stored in the map stays valid. Lengths 12, 9, 9 keep
        // the second edge: equal is not shorter.
        edges[*found] = {a, b, length, ecode, oneway};
    }
}

ProjectGraph readProjectGraph(Database& db, ProjectId dprid, LengthMode mode) {
    const GraphRows rows = readGraphRows(db, dprid, mode);
    ProjectGraph graph;
    graph.reserve(int(rows.points.size()), int(rows.edges.size()));
    // The store's edges name points by their place in the rows read; a code that comes again
    // is the first one's point in the graph.
    std::vector<int> pointOf;
    pointOf.reserve(rows.points.size());
    for (const GraphPoint& point : rows.points)
        pointOf.push_back(graph.addPoint(point.code, QPoint(point.x, point.y)));
    for (const GraphEdge& edge : rows.edges)
        graph.addEdge(pointOf[size_t(edge.first)], pointOf[size_t(edge.second)], edge.length,
                      edge.ecode, edge.oneway);
    return graph;
}

bool reachableOverConnectedEdges(Database& db, ProjectId dprid, const QString& from,
                                 const QString& to) {
    if (from == to)
        return true;
    const EdgeEnds ends = readConnectedEdgeEnds(db, dprid, from, to);
    // A negative index means that the point was not found among those read.
    if (ends.from < 0 || ends.to < 0)
        return false;
    if (ends.anyOneway)
        return reachableAlongDirections(ends);
    // Without one-way edges direction does not matter, so joining the ends of each edge into sets
    // is enough: two points are connected when their sets have the same representative.
    boost::disjoint_sets_with_storage<> parts(ends.pointCount);
    for (const auto& [p, q] : ends.pairs)
        parts.union_set(p, q);
    return parts.find_set(ends.from) == parts.find_set(ends.to);
}
