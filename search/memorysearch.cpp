/*
 * Finds a route between the two end points of a project on a graph held in memory and stores it as
 * path rows. run() reads the graph in one transaction, looks up both ends and hands their indices
 * to a single-source or an all-pairs search. A search ends by filling the route and distance, by
 * recording a refusal text, or by asking the store why the end point was not reached. writeRoute()
 * uses what a successful run() left in the members, so it comes last.
 */
#include "memorysearch.h"

#include "commanderror.h"
#include "dataset.h"
#include "lengthcalc.h"
#include "routerows.h"
#include "searchrules.h"
#include "transaction.h"

#include <QElapsedTimer>

QString algorithmCaption(SearchAlgorithm algorithm) {
    switch (algorithm) {
    case SearchAlgorithm::Wave:
        return QStringLiteral("数据库波推法");
    case SearchAlgorithm::Dijkstra:
        return QStringLiteral("Dijkstra算法");
    case SearchAlgorithm::AStar:
        return QStringLiteral("A-Star算法");
    case SearchAlgorithm::BellmanFord:
        return QStringLiteral("Bellmanford算法");
    case SearchAlgorithm::Floyd:
        return QStringLiteral("Floyd算法");
    case SearchAlgorithm::Johnson:
        return QStringLiteral("Johnson算法");
    }
    return QString();
}

MemorySearch::MemorySearch(Database& db, ProjectId dprid, SearchAlgorithm algorithm)
    : SearchEnds(db, dprid), m_algorithm(algorithm) {}

// The end codes must have been found before this call, because the checks and the index lookups
// both use them.
MemorySearch::Outcome MemorySearch::run(LengthMode mode) {
    {
        // The rules are checked on the rows that are read: one transaction.
        Transaction transaction(m_db, OnError::KeepWhatRan);
        m_mode = mode;
        // Recomputing comes before the checks and the read, so both see the new lengths.
        if (mode == LengthMode::Computed) {
            DataSet walk(m_db);
            DataSet update(m_db);
            UpdateLengthCal(walk, update, m_dprid);
        }
        refuseMissingEnds(m_db, m_dprid, m_beginCode, m_endCode);
        refuseLengthsNotInt32(m_db, m_dprid, m_mode);
        m_graph = readProjectGraph(m_db, m_dprid, m_mode);
        transaction.commit();
    }
    // The graph numbers its points, so the codes become indices here; -1 means the graph has no
    // such point and no algorithm can start.
    const int source = m_graph.indexOf(m_beginCode);
    const int target = m_graph.indexOf(m_endCode);
    if (source < 0 || target < 0)
        return notReached();

    switch (m_algorithm) {
    case SearchAlgorithm::Floyd:
    case SearchAlgorithm::Johnson:
        return allPairs(source, target);
    case SearchAlgorithm::Wave:
        throw CommandError(QStringLiteral("波推法在数据库中求解，不在内存中。"));
    default:
        return singleSource(source, target);
    }
}

MemorySearch::Outcome MemorySearch::refuse(const QString& text) {
    m_refusal = text;
    return Outcome::Refused;
}

MemorySearch::Outcome MemorySearch::refuseNegative(int edge) {
    const ProjectGraph::Edge& e = m_graph.edges[size_t(edge)];
    return refuse(negativeLengthText(e.ecode, QString::number(e.length)));
}

// Turns the indices of the cycle into codes and adds up its edge lengths in 64 bits, so the text
// can name the whole loop and its negative total.
MemorySearch::Outcome MemorySearch::refuseCycle(const Route& cycle) {
    QStringList points;
    for (const int point : cycle.points)
        points << m_graph.codes[point];
    QStringList edges;
    qint64 total = 0;
    for (const int edge : cycle.edges) {
        edges << m_graph.edges[size_t(edge)].ecode;
        total += m_graph.edges[size_t(edge)].length;
    }
    return refuse(negativeCycleText(points, edges, total));
}

// Picks the most telling reason first. On an undirected graph one negative edge is enough: walking
// a length of -3 there and back gives -6, and repeating it lowers the total without end.
MemorySearch::Outcome MemorySearch::refuseNegativeFrom(int source) {
    if (!m_graph.directed)
        return refuseNegative(firstNegativeEdge(m_graph, source));
    // A two-way edge is a cycle by itself; else a cycle of one-way edges, when one is there.
    const int twoWay = firstNegativeEdge(m_graph, source, true);
    if (twoWay >= 0)
        return refuseNegative(twoWay);
    if (const std::optional<Route> cycle = negativeCycle(m_graph, source))
        return refuseCycle(*cycle);
    // No cycle was found, so the obstacle is a negative one-way edge that this algorithm does not
    // take; the text therefore carries the algorithm's caption.
    const int oneWay = firstNegativeEdge(m_graph, source);
    if (oneWay < 0)
        return refuse(QStringLiteral("图中有总长为负的回路，不存在最短路。"));
    const ProjectGraph::Edge& e = m_graph.edges[size_t(oneWay)];
    return refuse(
        negativeOneWayText(e.ecode, QString::number(e.length), algorithmCaption(m_algorithm)));
}

MemorySearch::Outcome MemorySearch::singleSource(int source, int target) {
    // Dijkstra and A-Star need lengths of zero or more, so they are turned away before running.
    // Bellman-Ford can work with negative one-way edges and reports its own findings in the
    // result.
    if (m_algorithm != SearchAlgorithm::BellmanFord && firstNegativeEdge(m_graph, source) >= 0)
        return refuseNegativeFrom(source);
    // The clock starts after the scan for negative edges, so the time shown covers the algorithm
    // alone.
    QElapsedTimer clock;
    clock.start();
    SourceDistances result;
    switch (m_algorithm) {
    case SearchAlgorithm::Dijkstra:
        result = dijkstraRoutes(m_graph, source, target);
        break;
    case SearchAlgorithm::AStar:
        result = aStarRoutes(m_graph, source, target);
        break;
    default:
        result = bellmanFordRoutes(m_graph, source);
        break;
    }
    m_milliseconds = clock.elapsed();
    m_settled = result.settled;
    // This test precedes the two refusals below: a negative edge or cycle reported by the search
    // refuses the run only when the end point has a distance.
    if (result.distance[size_t(target)] == NoDistance)
        return notReached();
    if (result.negativeEdge >= 0)
        return refuseNegative(result.negativeEdge);
    if (result.negativeCycle)
        return refuseCycle(*result.negativeCycle);
    std::optional<Route> route = result.routeTo(m_graph, source, target);
    if (!route)
        return Outcome::NotConnected;
    // Route and distance are set together just before Found; writeRoute() relies on both.
    m_route = std::move(*route);
    m_distance = result.distance[size_t(target)];
    return Outcome::Found;
}

MemorySearch::Outcome MemorySearch::allPairs(int source, int target) {
    const bool floyd = m_algorithm == SearchAlgorithm::Floyd;
    const int limit = floyd ? FloydPointLimit : JohnsonPointLimit;
    // The size is tested before any work. With Floyd 1300 points still run and 1301 are refused.
    if (m_graph.pointCount() > limit)
        return refuse(QStringLiteral("项目有 %1 个质点，%2最多处理 %3 个质点（再多计算会超过约"
                                     "两秒），没有运行。请改用Dijkstra算法。")
                          .arg(m_graph.pointCount())
                          .arg(algorithmCaption(m_algorithm))
                          .arg(limit));
    QElapsedTimer clock;
    clock.start();
    m_matrix = floyd ? floydDistances(m_graph) : johnsonDistances(m_graph);
    m_milliseconds = clock.elapsed();
    m_settled = m_graph.pointCount();
    // No matrix means negative lengths somewhere in the graph, not necessarily near the start
    // point, so -1 widens the search for the culprit to all points.
    if (!m_matrix)
        return refuseNegativeFrom(-1);
    std::optional<Route> route = routeFromMatrix(m_graph, *m_matrix, source, target);
    if (!route)
        return notReached();
    m_route = std::move(*route);
    m_distance = m_matrix->at(source, target);
    return Outcome::Found;
}

// Asks the store again, because the graph in memory leaves out edges without a length and cannot
// tell the two outcomes apart.
MemorySearch::Outcome MemorySearch::notReached() {
    return reachableOverConnectedEdges(m_db, m_dprid, m_beginCode, m_endCode)
               ? Outcome::NoLength
               : Outcome::NotConnected;
}

void MemorySearch::writeRoute() {
    if (m_distance == NoDistance)
        throw CommandError(QStringLiteral("最短路还没有到达终点。"));
    // The route rows, then the closing row (end, end, end+end).
    std::vector<PathRow> rows;
    // A route has one point more than it has edges. Points P1, P3, P5 with edges E1, E2 give (P1,
    // E1), (P3, E2) and the closing (P5, P5P5), three rows for two edges.
    rows.reserve(m_route.edges.size() + 1);
    for (size_t i = 0; i < m_route.edges.size(); ++i)
        rows.push_back(
            {m_graph.codes[m_route.points[i]], m_graph.edges[size_t(m_route.edges[i])].ecode});
    rows.push_back({m_endCode, m_endCode + m_endCode});
    replacePath(m_db, m_endCode, rows);
}

QString MemorySearch::summary() const {
    return QStringLiteral("%1：%2 毫秒，处理 %3 个质点")
        .arg(algorithmCaption(m_algorithm))
        .arg(m_milliseconds)
        .arg(m_settled);
}
