/*
 * Turns bends into points and replaces each bent edge by a chain of straight pieces. innerPlaces
 * decides which bends count, for both the forecast in bendSplitCounts and the work in
 * splitAtBends, so the two agree. splitAtBends rebuilds the edges and their file lengths side by
 * side, since entry e of one belongs to entry e of the other, while new points are appended so
 * that existing indices stay valid.
 */
#include "bendsplit.h"

#include "coderules.h"
#include "lengthcalc.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

namespace {

// The places between the edge's ends that become points: its bends, each distinct from the place
// before it, the last distinct from the edge's second end too.
std::vector<QPoint> innerPlaces(const EdgeRow& edge, QPoint first, QPoint second) {
    std::vector<QPoint> places;
    places.reserve(edge.bends.size());
    QPoint last = first;
    for (const QPoint& bend : edge.bends)
        if (bend != last) {
            places.push_back(bend);
            last = bend;
        }
    // One removal is enough, as neighbouring places in the list already differ.
    if (!places.empty() && places.back() == second)
        places.pop_back();
    return places;
}

QPoint placeOf(const PointRow& point) {
    return {point.x, point.y};
}

} // namespace

// Looks at the stored bends alone, so it can be true even when they all fall on the ends and
// nothing would be split.
bool hasBends(const ImportedGraph& graph) {
    return std::ranges::any_of(graph.rows.edges,
                               [](const EdgeRow& edge) { return !edge.bends.empty(); });
}

BendSplitCounts bendSplitCounts(const ImportedGraph& graph) {
    const auto& points = graph.rows.points;
    BendSplitCounts counts{
        static_cast<qsizetype>(points.size()), static_cast<qsizetype>(graph.rows.edges.size()),
        static_cast<qsizetype>(points.size()), static_cast<qsizetype>(graph.rows.edges.size())};
    for (const EdgeRow& edge : graph.rows.edges) {
        if (edge.bends.empty())
            continue;
        const auto inner = static_cast<qsizetype>(
            innerPlaces(edge, placeOf(points[static_cast<size_t>(edge.first)]),
                        placeOf(points[static_cast<size_t>(edge.second)]))
                .size());
        // Each inner place adds one point and one edge: three places turn one edge into four
        // pieces.
        counts.splitPoints += inner;
        counts.splitEdges += inner;
    }
    return counts;
}

void splitAtBends(ImportedGraph& graph) {
    auto& points = graph.rows.points;
    std::vector<EdgeRow> edges;
    std::vector<double> fileLengths;
    edges.reserve(graph.rows.edges.size());
    fileLengths.reserve(graph.fileLengths.size());
    for (size_t e = 0; e < graph.rows.edges.size(); ++e) {
        EdgeRow& edge = graph.rows.edges[e];
        const double fileLength = graph.fileLengths[e];
        // The ends are copied by value, because appending points below may reallocate the vector.
        const QPoint first = placeOf(points[static_cast<size_t>(edge.first)]);
        const QPoint second = placeOf(points[static_cast<size_t>(edge.second)]);
        const std::vector<QPoint> inner = innerPlaces(edge, first, second);
        edge.bends.clear();
        // An edge whose bends all coincide with its ends loses them but keeps its point order and
        // both lengths.
        if (inner.empty()) {
            edges.push_back(std::move(edge));
            fileLengths.push_back(fileLength);
            continue;
        }
        // The way through the new points, by index, and the canvas length up to each.
        std::vector<int> way{edge.first};
        for (const QPoint& place : inner) {
            // The size before the append is the new point's index; its code is made from that
            // index plus one.
            way.push_back(static_cast<int>(points.size()));
            points.push_back({QString(), pointCode(static_cast<int>(points.size()) + 1), QString(),
                              place.x(), place.y(), false, false});
        }
        way.push_back(edge.second);
        // Running distances: along[k] is the canvas length from the first end to way[k], so the
        // last entry is the total.
        std::vector<double> along{0};
        for (size_t k = 1; k < way.size(); ++k)
            along.push_back(along.back() + QLineF(placeOf(points[static_cast<size_t>(way[k - 1])]),
                                                  placeOf(points[static_cast<size_t>(way[k])]))
                                               .length());
        const double total = along.back();
        const auto share = [&](size_t k) { return total > 0 ? along[k] / total : 0.0; };
        const bool hasLength = !edge.length.isNull();
        const double stored = hasLength ? edge.length.toDouble() : 0;
        // For a way 5, 12, 3, a two-way edge gives (5, 12) and (3, 12), a one-way edge (5, 12) and
        // (12, 3).
        for (size_t k = 1; k < way.size(); ++k) {
            // A one-way edge's pieces lead its way; a two-way piece has its smaller point first.
            const int a = edge.oneway ? way[k - 1] : std::min(way[k - 1], way[k]);
            const int b = edge.oneway ? way[k] : std::max(way[k - 1], way[k]);
            const PointRow& pa = points[static_cast<size_t>(a)];
            const PointRow& pb = points[static_cast<size_t>(b)];
            QVariant length;
            // Rounding the running totals and subtracting keeps the sum exact: a length of 10 over
            // three equal pieces has totals 3, 7 and 10, giving 3, 4 and 3. An edge without a
            // length leaves its pieces null.
            if (hasLength)
                length = static_cast<int>(std::llround(stored * share(k)) -
                                          std::llround(stored * share(k - 1)));
            edges.push_back({a,
                             b,
                             length,
                             truncatedDistance(pa.x, pa.y, pb.x, pb.y),
                             edge.memo,
                             {},
                             edge.oneway});
            // File lengths are split by the same shares but not rounded.
            fileLengths.push_back(fileLength * (share(k) - share(k - 1)));
        }
    }
    // Both lists are replaced together, after the loop has finished reading the old ones.
    graph.rows.edges = std::move(edges);
    graph.fileLengths = std::move(fileLengths);
}
