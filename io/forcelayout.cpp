#include "forcelayout.h"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/fruchterman_reingold.hpp>
#include <boost/graph/random_layout.hpp>
#include <boost/graph/topology.hpp>
#include <boost/property_map/property_map.hpp>
#include <boost/random/linear_congruential.hpp>
#include <cmath>

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
using Topology = boost::rectangle_topology<boost::minstd_rand>;
using Position = Topology::point_type;

constexpr int Margin = 20;

} // namespace

std::vector<QPoint> forceDirectedLayout(int count, const std::vector<std::pair<int, int>>& edges,
                                        int width, int height) {
    if (count <= 0)
        return {};
    Graph graph(static_cast<Graph::vertices_size_type>(count));
    for (const auto& [a, b] : edges)
        boost::add_edge(static_cast<Graph::vertex_descriptor>(a),
                        static_cast<Graph::vertex_descriptor>(b), graph);

    boost::minstd_rand generator(12345); // fixed: the same file gives the same drawing
    const Topology space(generator, 0, 0, width, height);
    std::vector<Position> positions(static_cast<size_t>(count));
    auto positionMap =
        boost::make_iterator_property_map(positions.begin(), get(boost::vertex_index, graph));
    boost::random_graph_layout(graph, positionMap, space);
    boost::fruchterman_reingold_force_directed_layout(
        graph, positionMap, space, boost::cooling(boost::linear_cooling<double>(100)));

    // Scale the result into the canvas, keeping its proportions.
    double left = positions[0][0], right = left, top = positions[0][1], bottom = top;
    for (const Position& p : positions) {
        left = std::min(left, p[0]);
        right = std::max(right, p[0]);
        top = std::min(top, p[1]);
        bottom = std::max(bottom, p[1]);
    }
    const double spanX = right - left;
    const double spanY = bottom - top;
    const double innerW = width - 2 * Margin;
    const double innerH = height - 2 * Margin;
    double scale = 1;
    if (spanX > 0 || spanY > 0)
        scale = std::min(spanX > 0 ? innerW / spanX : 1e300, spanY > 0 ? innerH / spanY : 1e300);
    std::vector<QPoint> result;
    result.reserve(positions.size());
    for (const Position& p : positions) {
        const double x = spanX > 0 ? Margin + (p[0] - left) * scale : width / 2.0;
        const double y = spanY > 0 ? Margin + (p[1] - top) * scale : height / 2.0;
        result.emplace_back(static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)));
    }
    return result;
}
