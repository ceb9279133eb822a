#include "shortestpaths.h"

#include <QtGlobal>
#include <algorithm>
// GCC takes the edge iterators' optional members of Boost Graph for uninitialised; they are not.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/astar_search.hpp>
#include <boost/graph/bellman_ford_shortest_paths.hpp>
#include <boost/graph/breadth_first_search.hpp>
#include <boost/graph/compressed_sparse_row_graph.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <boost/graph/floyd_warshall_shortest.hpp>
#include <boost/graph/johnson_all_pairs_shortest.hpp>
#pragma GCC diagnostic pop
#include <cmath>
#include <deque>

namespace {

// One direction of an undirected edge.
struct Arc {
    qint64 weight = 0;
    int edge = 0; // index into ProjectGraph::edges
};

// Compressed rows: built in one pass from the arcs, and walked from contiguous memory.
using Graph = boost::compressed_sparse_row_graph<boost::directedS, boost::no_property, Arc>;
using Vertex = boost::graph_traits<Graph>::vertex_descriptor;
using ArcDescriptor = boost::graph_traits<Graph>::edge_descriptor;

// Every two-way edge as two arcs, a one-way edge and a loop as one.
Graph arcsOf(const ProjectGraph& graph) {
    std::vector<std::pair<Vertex, Vertex>> ends;
    std::vector<Arc> arcs;
    ends.reserve(2 * graph.edges.size());
    arcs.reserve(2 * graph.edges.size());
    for (int i = 0; i < int(graph.edges.size()); ++i) {
        const ProjectGraph::Edge& e = graph.edges[size_t(i)];
        ends.emplace_back(Vertex(e.a), Vertex(e.b));
        arcs.push_back({e.length, i});
        if (e.a != e.b && !e.oneway) {
            ends.emplace_back(Vertex(e.b), Vertex(e.a));
            arcs.push_back({e.length, i});
        }
    }
    return Graph(boost::edges_are_unsorted_multi_pass, ends.begin(), ends.end(), arcs.begin(),
                 Vertex(graph.pointCount()));
}

// Thrown from a visitor when the target is settled: the search has its answer.
struct TargetSettled {};

// Counts settled points, keeps the edge that last improved each point, stops at the target.
class RouteRecorder {
public:
    RouteRecorder(SourceDistances& result, Vertex target) : m_result(&result), m_target(target) {}

    void settle(Vertex v) {
        ++m_result->settled;
        if (v == m_target)
            throw TargetSettled{};
    }
    void relaxed(ArcDescriptor arc, const Graph& g) {
        m_result->via[boost::target(arc, g)] = g[arc].edge;
    }

private:
    SourceDistances* m_result;
    Vertex m_target;
};

class DijkstraVisitor : public boost::default_dijkstra_visitor {
public:
    explicit DijkstraVisitor(RouteRecorder recorder) : m_recorder(recorder) {}
    void examine_vertex(Vertex v, const Graph&) { m_recorder.settle(v); }
    void edge_relaxed(ArcDescriptor arc, const Graph& g) { m_recorder.relaxed(arc, g); }

private:
    RouteRecorder m_recorder;
};

class AStarVisitor : public boost::default_astar_visitor {
public:
    explicit AStarVisitor(RouteRecorder recorder) : m_recorder(recorder) {}
    void examine_vertex(Vertex v, const Graph&) { m_recorder.settle(v); }
    void edge_relaxed(ArcDescriptor arc, const Graph& g) { m_recorder.relaxed(arc, g); }

private:
    RouteRecorder m_recorder;
};

class BellmanFordVisitor : public boost::default_bellman_visitor {
public:
    explicit BellmanFordVisitor(SourceDistances& result) : m_result(&result) {}
    void edge_relaxed(ArcDescriptor arc, const Graph& g) {
        m_result->via[boost::target(arc, g)] = g[arc].edge;
    }

private:
    SourceDistances* m_result;
};

// Straight-line distance to the target times a factor that keeps it below every route's length.
// Cut down to a whole number (and a hair below, against rounding) it stays a lower bound.
class StraightLine : public boost::astar_heuristic<Graph, qint64> {
public:
    StraightLine(const ProjectGraph& graph, int target, double ratio)
        : m_graph(&graph), m_target(graph.places[size_t(target)]), m_ratio(ratio * (1 - 1e-9)) {}

    qint64 operator()(Vertex v) const {
        if (m_ratio <= 0)
            return 0;
        const QPoint p = m_graph->places[v];
        const double dx = double(p.x()) - m_target.x();
        const double dy = double(p.y()) - m_target.y();
        return qint64(std::floor(m_ratio * std::sqrt(dx * dx + dy * dy)));
    }

private:
    const ProjectGraph* m_graph;
    QPoint m_target;
    double m_ratio;
};

SourceDistances emptyResult(const ProjectGraph& graph) {
    SourceDistances result;
    result.distance.assign(size_t(graph.pointCount()), NoDistance);
    result.via.assign(size_t(graph.pointCount()), -1);
    return result;
}

// Row access over a flat matrix, as the all-pairs algorithms index it: d[i][j].
struct Rows {
    qint64* cells;
    size_t size;
    qint64* operator[](size_t row) const { return cells + row * size; }
};

DistanceMatrix newMatrix(const ProjectGraph& graph) {
    DistanceMatrix matrix;
    matrix.size = graph.pointCount();
    matrix.cells.assign(size_t(matrix.size) * size_t(matrix.size), NoDistance);
    return matrix;
}

} // namespace

std::optional<Route> SourceDistances::routeTo(const ProjectGraph& graph, int source,
                                              int target) const {
    if (distance[size_t(target)] == NoDistance)
        return std::nullopt;
    Route route;
    route.points.push_back(target);
    for (int point = target; point != source;) {
        const int edge = via[size_t(point)];
        if (edge < 0 || int(route.edges.size()) > graph.pointCount())
            return std::nullopt; // no chain back to the source
        point = graph.edges[size_t(edge)].other(point);
        route.edges.push_back(edge);
        route.points.push_back(point);
    }
    std::reverse(route.points.begin(), route.points.end());
    std::reverse(route.edges.begin(), route.edges.end());
    return route;
}

int firstNegativeEdge(const ProjectGraph& graph, int source, bool twoWayOnly) {
    const auto counts = [twoWayOnly](const ProjectGraph::Edge& e) {
        return e.length < 0 && !(twoWayOnly && e.oneway);
    };
    const auto negative = std::find_if(graph.edges.begin(), graph.edges.end(), counts);
    if (negative == graph.edges.end())
        return -1;
    if (source < 0)
        return int(negative - graph.edges.begin());

    const Graph g = arcsOf(graph);
    std::vector<boost::default_color_type> colour(boost::num_vertices(g));
    boost::breadth_first_search(g, Vertex(source),
                                boost::color_map(boost::make_iterator_property_map(
                                    colour.begin(), boost::get(boost::vertex_index, g))));
    for (int i = 0; i < int(graph.edges.size()); ++i) {
        const ProjectGraph::Edge& e = graph.edges[size_t(i)];
        const bool entered = colour[size_t(e.a)] != boost::white_color ||
                             (!e.oneway && colour[size_t(e.b)] != boost::white_color);
        if (counts(e) && entered)
            return i;
    }
    return -1;
}

std::optional<Route> negativeCycle(const ProjectGraph& graph, int source) {
    // Bellman-Ford of its own, keeping the edge that last lowered each point: after as many
    // rounds as there are points, a point still lowered in the last round leads back along those
    // edges into a cycle of negative length. From every point at once when `source` is -1.
    const int n = graph.pointCount();
    if (n == 0)
        return std::nullopt;
    // Far below any route, far above overflow: distances stop falling there.
    constexpr qint64 Floor = std::numeric_limits<qint64>::min() / 4;
    std::vector<qint64> distance(size_t(n), source < 0 ? 0 : NoDistance);
    if (source >= 0)
        distance[size_t(source)] = 0;
    std::vector<int> via(size_t(n), -1);
    int lowered = -1;
    const auto relax = [&](int from, int to, qint64 length, int edge) {
        if (distance[size_t(from)] == NoDistance)
            return;
        const qint64 d = std::max(distance[size_t(from)] + length, Floor);
        if (d < distance[size_t(to)]) {
            distance[size_t(to)] = d;
            via[size_t(to)] = edge;
            lowered = to;
        }
    };
    for (int round = 0; round < n; ++round) {
        lowered = -1;
        for (int i = 0; i < int(graph.edges.size()); ++i) {
            const ProjectGraph::Edge& e = graph.edges[size_t(i)];
            relax(e.a, e.b, e.length, i);
            if (!e.oneway)
                relax(e.b, e.a, e.length, i);
        }
        if (lowered < 0)
            return std::nullopt;
    }
    // Back along the lowering edges as many steps as there are points: then on the cycle.
    const auto tail = [&graph, &via](int point) {
        const ProjectGraph::Edge& e = graph.edges[size_t(via[size_t(point)])];
        return e.oneway ? e.a : e.other(point);
    };
    int point = lowered;
    for (int step = 0; step < n && via[size_t(point)] >= 0; ++step)
        point = tail(point);
    Route cycle;
    int at = point;
    do {
        if (via[size_t(at)] < 0 || int(cycle.edges.size()) > n)
            return std::nullopt; // no cycle back: distances stopped at their floor
        cycle.points.push_back(at);
        cycle.edges.push_back(via[size_t(at)]);
        at = tail(at);
    } while (at != point);
    // Each point was collected with the edge that enters it; reversed, edge i leads from point
    // i to the next.
    std::reverse(cycle.points.begin(), cycle.points.end());
    std::reverse(cycle.edges.begin(), cycle.edges.end());
    std::rotate(cycle.edges.begin(), cycle.edges.begin() + 1, cycle.edges.end());
    // Told from its first point in the graph's order, whichever point the walk met first.
    const auto first = std::min_element(cycle.points.begin(), cycle.points.end());
    const auto shift = first - cycle.points.begin();
    std::rotate(cycle.points.begin(), first, cycle.points.end());
    std::rotate(cycle.edges.begin(), cycle.edges.begin() + shift, cycle.edges.end());
    cycle.points.push_back(cycle.points.front());
    return cycle;
}

SourceDistances dijkstraRoutes(const ProjectGraph& graph, int source, int target) {
    SourceDistances result = emptyResult(graph);
    const Graph g = arcsOf(graph);
    try {
        boost::dijkstra_shortest_paths(
            g, Vertex(source),
            boost::weight_map(boost::get(&Arc::weight, g))
                .distance_map(boost::make_iterator_property_map(result.distance.begin(),
                                                                boost::get(boost::vertex_index, g)))
                .visitor(DijkstraVisitor(RouteRecorder(result, Vertex(target)))));
    } catch (const TargetSettled&) {
    }
    return result;
}

double aStarRatio(const ProjectGraph& graph) {
    double ratio = -1;
    for (const ProjectGraph::Edge& e : graph.edges) {
        const QPoint a = graph.places[size_t(e.a)];
        const QPoint b = graph.places[size_t(e.b)];
        const double dx = double(a.x()) - b.x();
        const double dy = double(a.y()) - b.y();
        const double apart = std::sqrt(dx * dx + dy * dy);
        if (apart <= 0)
            continue;
        const double r = double(e.length) / apart;
        if (ratio < 0 || r < ratio)
            ratio = r;
    }
    return ratio > 0 ? ratio : 0;
}

SourceDistances aStarRoutes(const ProjectGraph& graph, int source, int target) {
    SourceDistances result = emptyResult(graph);
    const Graph g = arcsOf(graph);
    std::vector<qint64> cost(size_t(graph.pointCount()), NoDistance);
    const auto index = boost::get(boost::vertex_index, g);
    try {
        boost::astar_search(
            g, Vertex(source), StraightLine(graph, target, aStarRatio(graph)),
            boost::weight_map(boost::get(&Arc::weight, g))
                .distance_map(boost::make_iterator_property_map(result.distance.begin(), index))
                .rank_map(boost::make_iterator_property_map(cost.begin(), index))
                .visitor(AStarVisitor(RouteRecorder(result, Vertex(target)))));
    } catch (const TargetSettled&) {
    }
    return result;
}

SourceDistances bellmanFordRoutes(const ProjectGraph& graph, int source) {
    SourceDistances result = emptyResult(graph);
    const Graph g = arcsOf(graph);
    std::vector<Vertex> predecessor(boost::num_vertices(g));
    for (Vertex v = 0; v < predecessor.size(); ++v)
        predecessor[v] = v;
    const auto index = boost::get(boost::vertex_index, g);
    const bool bounded = boost::bellman_ford_shortest_paths(
        g, boost::root_vertex(Vertex(source))
               .weight_map(boost::get(&Arc::weight, g))
               .distance_map(boost::make_iterator_property_map(result.distance.begin(), index))
               .predecessor_map(boost::make_iterator_property_map(predecessor.begin(), index))
               .visitor(BellmanFordVisitor(result)));
    if (!bounded && !graph.directed) {
        for (int i = 0; i < int(graph.edges.size()) && result.negativeEdge < 0; ++i) {
            const ProjectGraph::Edge& e = graph.edges[size_t(i)];
            if (e.length < 0 && result.distance[size_t(e.a)] != NoDistance)
                result.negativeEdge = i;
        }
    } else if (!bounded) {
        result.negativeEdge = firstNegativeEdge(graph, source, true);
        if (result.negativeEdge < 0)
            result.negativeCycle = negativeCycle(graph, source);
    }
    result.settled = int(std::count_if(result.distance.begin(), result.distance.end(),
                                       [](qint64 d) { return d != NoDistance; }));
    return result;
}

std::optional<DistanceMatrix> floydDistances(const ProjectGraph& graph) {
    DistanceMatrix matrix = newMatrix(graph);
    const Graph g = arcsOf(graph);
    Rows rows{matrix.cells.data(), size_t(matrix.size)};
    if (!boost::floyd_warshall_all_pairs_shortest_paths(
            g, rows, boost::weight_map(boost::get(&Arc::weight, g))))
        return std::nullopt;
    return matrix;
}

std::optional<DistanceMatrix> johnsonDistances(const ProjectGraph& graph) {
    DistanceMatrix matrix = newMatrix(graph);
    const Graph g = arcsOf(graph);
    Rows rows{matrix.cells.data(), size_t(matrix.size)};
    if (!boost::johnson_all_pairs_shortest_paths(g, rows,
                                                 boost::weight_map(boost::get(&Arc::weight, g))))
        return std::nullopt;
    return matrix;
}

std::optional<Route> routeFromMatrix(const ProjectGraph& graph, const DistanceMatrix& matrix,
                                     int from, int to) {
    if (matrix.at(from, to) == NoDistance)
        return std::nullopt;
    // The edges by which each point is entered: a one-way edge at its second end only.
    std::vector<std::vector<int>> incident(size_t(graph.pointCount()));
    for (int i = 0; i < int(graph.edges.size()); ++i) {
        const ProjectGraph::Edge& e = graph.edges[size_t(i)];
        if (!e.oneway)
            incident[size_t(e.a)].push_back(i);
        incident[size_t(e.b)].push_back(i);
    }
    // Breadth first back from `to` over edges that lie on a shortest route from `from`; each
    // point is entered once, so routes over edges of length 0 cannot go round in a circle.
    std::vector<int> next(size_t(graph.pointCount()), -2); // edge towards `to`; -2 not entered
    next[size_t(to)] = -1;
    std::deque<int> queue{to};
    while (!queue.empty() && next[size_t(from)] == -2) {
        const int v = queue.front();
        queue.pop_front();
        for (const int edge : incident[size_t(v)]) {
            const ProjectGraph::Edge& e = graph.edges[size_t(edge)];
            const int u = e.other(v);
            const qint64 du = matrix.at(from, u);
            if (next[size_t(u)] != -2 || du == NoDistance || du + e.length != matrix.at(from, v))
                continue;
            next[size_t(u)] = edge;
            queue.push_back(u);
        }
    }
    if (next[size_t(from)] == -2)
        return std::nullopt;
    Route route;
    route.points.push_back(from);
    for (int point = from; point != to;) {
        const int edge = next[size_t(point)];
        point = graph.edges[size_t(edge)].other(point);
        route.edges.push_back(edge);
        route.points.push_back(point);
    }
    return route;
}
