#include "forcelayout.h"

#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/fruchterman_reingold.hpp>
#include <boost/graph/topology.hpp>
#include <boost/property_map/property_map.hpp>
#include <boost/random/linear_congruential.hpp>
#include <cmath>
#include <numbers>

namespace {

using Graph = boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS>;
using Topology = boost::rectangle_topology<boost::minstd_rand>;
using Position = Topology::point_type;
using VertexIndex = boost::property_map<Graph, boost::vertex_index_t>::type;
using PositionMap = boost::iterator_property_map<std::vector<Position>::iterator, VertexIndex>;
using Displacement = Topology::point_difference_type;
using DisplacementMap =
    boost::iterator_property_map<std::vector<Displacement>::iterator, VertexIndex>;

constexpr int Margin = 20;
// How far a point may move in the first round, as a share of the canvas.
constexpr double StartStep = 0.1;

// The repulsion between all points, in time n log n: Barnes and Hut's approximation over a
// quadtree, each round anew. A point meets the points of a leaf near it one by one; a far group of
// points (seen under an angle below Theta) pushes as one point of their number at their centre.
// Boost offers only all pairs (quadratic) or a grid that leaves out all but the nearest points
// (which lets a dense graph fall together into a heap).
class QuadtreeForcePairs {
public:
    QuadtreeForcePairs(PositionMap positions, DisplacementMap displacements, double k)
        : m_positions(positions), m_displacements(displacements), m_k2(k * k) {}

    // Boost's pair force (k^2 / d, with a hypotenuse and a random nudge for each pair) is left
    // aside for the same force reckoned without a square root.
    template <typename ApplyForce> void operator()(const Graph& graph, ApplyForce) {
        const std::size_t count = boost::num_vertices(graph);
        m_order.resize(count);
        for (std::size_t v = 0; v < count; ++v)
            m_order[v] = v;
        m_nodes.assign(1, Node());
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (std::size_t v = 0; v < count; ++v) {
            const Position& p = get(m_positions, v);
            left = std::min(left, p[0]);
            right = std::max(right, p[0]);
            top = std::min(top, p[1]);
            bottom = std::max(bottom, p[1]);
        }
        build(0, 0, count, left, top, std::max({right - left, bottom - top, 1e-9}), 0);

        std::vector<std::size_t> stack;
        for (std::size_t v = 0; v < count; ++v) {
            const Position& p = get(m_positions, v);
            auto push = get(m_displacements, v);
            stack.assign(1, 0);
            while (!stack.empty()) {
                const Node& node = m_nodes[stack.back()];
                stack.pop_back();
                const double dx = p[0] - node.x;
                const double dy = p[1] - node.y;
                const double d2 = dx * dx + dy * dy;
                if (node.first == Leaf) {
                    for (std::size_t i = node.begin; i < node.end; ++i) {
                        const std::size_t u = m_order[i];
                        if (u == v)
                            continue;
                        const Position& q = get(m_positions, u);
                        const double ux = p[0] - q[0];
                        const double uy = p[1] - q[1];
                        const double ud2 = ux * ux + uy * uy;
                        if (ud2 > 0) {
                            push[0] += m_k2 / ud2 * ux;
                            push[1] += m_k2 / ud2 * uy;
                        } else { // on top of each other: apart by the order of their numbers
                            push[0] += u < v ? 0.01 : -0.01;
                            push[1] += u < v ? 0.01 : -0.01;
                        }
                    }
                } else if (node.size * node.size < Theta * Theta * d2) {
                    // Each of `mass` points pushes k^2 / d along the line from their centre.
                    const double scale = node.mass * m_k2 / d2;
                    push[0] += scale * dx;
                    push[1] += scale * dy;
                } else {
                    for (std::size_t c = node.first; c < node.first + 4; ++c)
                        if (m_nodes[c].mass > 0)
                            stack.push_back(c);
                }
            }
            put(m_displacements, v, push);
        }
    }

private:
    static constexpr std::size_t Leaf = 0; // no node has the root as a child
    static constexpr double Theta = 0.8;
    static constexpr std::size_t LeafSize = 8;
    static constexpr int MaxDepth = 24;

    struct Node {
        double x = 0, y = 0;            // centre of the points
        double size = 0;                // of the square
        double mass = 0;                // number of points
        std::size_t first = Leaf;       // first of the four children, Leaf for none
        std::size_t begin = 0, end = 0; // the points, in m_order
    };

    // Fills node `index` with the points m_order[begin, end) in the square at (left, top).
    void build(std::size_t index, std::size_t begin, std::size_t end, double left, double top,
               double size, int depth) {
        Node node;
        double x = 0, y = 0;
        for (std::size_t i = begin; i < end; ++i) {
            const Position& p = get(m_positions, m_order[i]);
            x += p[0];
            y += p[1];
        }
        node.size = size;
        node.mass = double(end - begin);
        node.x = end > begin ? x / node.mass : left + size / 2;
        node.y = end > begin ? y / node.mass : top + size / 2;
        node.begin = begin;
        node.end = end;
        if (end - begin <= LeafSize || depth >= MaxDepth) {
            m_nodes[index] = node;
            return;
        }
        const double half = size / 2;
        const double midX = left + half;
        const double midY = top + half;
        const auto below = [this](double mid, int axis) {
            return [this, mid, axis](std::size_t v) { return get(m_positions, v)[axis] < mid; };
        };
        const auto at = m_order.begin();
        const auto split = std::partition(at + begin, at + end, below(midY, 1));
        const auto upper = std::partition(at + begin, split, below(midX, 0));
        const auto lower = std::partition(split, at + end, below(midX, 0));
        const std::size_t bounds[5] = {begin, static_cast<std::size_t>(upper - at),
                                       static_cast<std::size_t>(split - at),
                                       static_cast<std::size_t>(lower - at), end};
        const double corners[4][2] = {{left, top}, {midX, top}, {left, midY}, {midX, midY}};
        node.first = m_nodes.size();
        m_nodes.resize(m_nodes.size() + 4);
        m_nodes[index] = node;
        for (std::size_t q = 0; q < 4; ++q)
            build(node.first + q, bounds[q], bounds[q + 1], corners[q][0], corners[q][1], half,
                  depth + 1);
    }

    PositionMap m_positions;
    DisplacementMap m_displacements;
    double m_k2;
    std::vector<std::size_t> m_order;
    std::vector<Node> m_nodes;
};

// The first placement: each component in rings about its first point, a ring for each step of a
// breadth-first search, the points of a ring in the order the search reached them, so that a
// point lies a ring away from its neighbours and near its siblings; the components in rows, the
// whole fitted into the canvas. Random placement would start every edge across the canvas, and
// the forces would need many rounds to draw them in.
void placeInRings(const Graph& graph, std::vector<Position>& positions, double width,
                  double height) {
    constexpr double Spacing = 1;
    const std::size_t count = boost::num_vertices(graph);
    std::vector<bool> seen(count, false);
    struct Component {
        std::vector<std::vector<std::size_t>> rings;
        double radius = 0;
    };
    std::vector<Component> components;
    double area = 0;
    for (std::size_t root = 0; root < count; ++root) {
        if (seen[root])
            continue;
        seen[root] = true;
        Component component;
        std::vector<std::size_t> ring{root};
        while (!ring.empty()) {
            std::vector<std::size_t> next;
            for (const std::size_t v : ring)
                for (const auto neighbour :
                     boost::make_iterator_range(boost::adjacent_vertices(v, graph)))
                    if (!seen[neighbour]) {
                        seen[neighbour] = true;
                        next.push_back(neighbour);
                    }
            component.rings.push_back(std::move(ring));
            ring = std::move(next);
        }
        component.radius = double(component.rings.size() - 1) * Spacing;
        area += std::pow(2 * component.radius + Spacing, 2);
        components.push_back(std::move(component));
    }
    // Rows about as wide as the whole is high, each as high as its largest component.
    const double rowWidth = std::sqrt(area) * width / std::max(width, height) * 1.5;
    double x = 0, y = 0, rowHeight = 0, right = 0;
    for (const Component& component : components) {
        const double side = 2 * component.radius + Spacing;
        if (x > 0 && x + side > rowWidth) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        const double cx = x + side / 2;
        const double cy = y + side / 2;
        for (std::size_t level = 0; level < component.rings.size(); ++level) {
            const auto& ring = component.rings[level];
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const double angle = 2 * std::numbers::pi * (double(i) + 0.5) / double(ring.size());
                positions[ring[i]][0] = cx + double(level) * Spacing * std::cos(angle);
                positions[ring[i]][1] = cy + double(level) * Spacing * std::sin(angle);
            }
        }
        x += side;
        right = std::max(right, x);
        rowHeight = std::max(rowHeight, side);
    }
    const double bottom = y + rowHeight;
    const double scale = std::min(width / right, height / bottom);
    for (Position& p : positions) {
        p[0] *= scale;
        p[1] *= scale;
    }
}

// Linear cooling that reports each round and stops (a temperature of 0) when told to.
class ReportingCooling {
public:
    ReportingCooling(double start, int rounds, const CountedProgress& progress, bool& stopped)
        : m_cooling(static_cast<std::size_t>(rounds), start), m_rounds(rounds),
          m_progress(&progress), m_stopped(&stopped) {}

    double operator()() {
        if (*m_progress && !(*m_progress)(m_done, m_rounds)) {
            *m_stopped = true;
            return 0;
        }
        // Counted, as the temperature may stay a rounding error above 0 after the last round.
        if (m_done++ >= m_rounds)
            return 0;
        return m_cooling();
    }

private:
    boost::linear_cooling<double> m_cooling;
    int m_rounds;
    int m_done = 0;
    const CountedProgress* m_progress;
    bool* m_stopped;
};

} // namespace

std::optional<std::vector<QPoint>>
forceDirectedLayout(int count, const std::vector<std::pair<int, int>>& edges,
                    const CountedProgress& progress, int width, int height) {
    if (count <= 0)
        return std::vector<QPoint>();
    // Room for each point: the canvas grows with the graph, keeping its proportions.
    const double grow = std::max(
        1.0, std::sqrt(double(count) * LayoutSpacing * LayoutSpacing / (double(width) * height)));
    width = static_cast<int>(std::ceil(width * grow));
    height = static_cast<int>(std::ceil(height * grow));

    Graph graph(static_cast<Graph::vertices_size_type>(count));
    for (const auto& [a, b] : edges)
        boost::add_edge(static_cast<Graph::vertex_descriptor>(a),
                        static_cast<Graph::vertex_descriptor>(b), graph);

    boost::minstd_rand generator(12345); // fixed: the same file gives the same drawing
    // The layout runs in a room seven times the canvas either way, the points starting in its
    // middle: Boost's attraction takes its ideal length from the room, the repulsion from the
    // canvas, so that the drawing settles at about twice the canvas's size, clear of the walls
    // that would otherwise pile points up along them (the result is scaled to the canvas).
    const Topology space(generator, -3 * width, -3 * height, 4 * width, 4 * height);
    std::vector<Position> positions(static_cast<size_t>(count));
    const PositionMap positionMap(positions.begin(), get(boost::vertex_index, graph));
    placeInRings(graph, positions, width, height);
    std::vector<Displacement> displacements(static_cast<size_t>(count));
    const DisplacementMap displacementMap(displacements.begin(), get(boost::vertex_index, graph));
    // The ideal edge length, as the layout reckons it.
    const double k = std::sqrt(double(width) * height / count);
    bool stopped = false;
    boost::fruchterman_reingold_force_directed_layout(
        graph, positionMap, space,
        boost::force_pairs(QuadtreeForcePairs(positionMap, displacementMap, k))
            .displacement_map(displacementMap)
            .cooling(ReportingCooling(std::max(width, height) * StartStep, LayoutRounds, progress,
                                      stopped)));
    if (stopped)
        return std::nullopt;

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
