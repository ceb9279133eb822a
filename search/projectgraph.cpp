#include "projectgraph.h"

#include "graphread.h"

#include <algorithm>
#include <boost/pending/disjoint_sets.hpp>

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
    const auto [found, added] = m_index.try_emplace(code, index);
    if (!added)
        return found->second;
    codes << code;
    places.push_back(place);
    return index;
}

void ProjectGraph::addEdge(int a, int b, qint64 length, const QString& ecode) {
    const auto [low, high] = std::minmax(a, b);
    const quint64 pair = (quint64(quint32(low)) << 32) | quint32(high);
    const auto found = m_pairs.constFind(pair);
    if (found == m_pairs.constEnd()) {
        m_pairs.insert(pair, int(edges.size()));
        edges.push_back({a, b, length, ecode});
    } else if (length < edges[*found].length) {
        edges[*found] = {a, b, length, ecode};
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
                      edge.ecode);
    return graph;
}

bool reachableOverConnectedEdges(Database& db, ProjectId dprid, const QString& from,
                                 const QString& to) {
    if (from == to)
        return true;
    const EdgeEnds ends = readConnectedEdgeEnds(db, dprid, from, to);
    if (ends.from < 0 || ends.to < 0)
        return false;
    boost::disjoint_sets_with_storage<> parts(ends.pointCount);
    for (const auto& [p, q] : ends.pairs)
        parts.union_set(p, q);
    return parts.find_set(ends.from) == parts.find_set(ends.to);
}
