#pragma once

#include <QGraphicsItem>
#include <QLineF>
#include <QPointF>
#include <QString>
#include <vector>

// A search's state at one moment, painted over the drawing without changing it: the points the
// wave has reached and the edges over which it came, the frontier's edges with the part already
// covered drawn thick from the end the wave came from and what remains of each as its label, and
// the edges arriving at that moment highlighted.
//
// It is made once with the places of every edge and point the state may name; show() then only
// says how much of them a moment holds, so moving from one moment to another repaints without
// drawing anything anew.
class WaveOverlay final : public QGraphicsItem {
public:
    // An edge from its first point to its second; `placed` false when either is not drawn.
    struct Edge {
        QLineF line;
        bool placed = false;
    };
    // A point reached, in the order reached, and the edge over which it was (-1: none).
    struct Reached {
        QPointF place;
        bool placed = false;
        int edge = -1;
    };
    // A frontier edge: how much of it is covered (0 to 1), from which end, and its label.
    struct Frontier {
        int edge = 0;
        double covered = 0;
        bool fromFirst = true;
        QString label;
    };

    WaveOverlay(std::vector<Edge> edges, std::vector<Reached> reached);

    // The moment shown: the first `reached` points, the frontier, the edges arriving.
    void show(int reached, std::vector<Frontier> frontier, std::vector<int> arrived);

    int reachedShown() const { return m_shownReached; }
    const std::vector<Frontier>& frontierShown() const { return m_frontier; }
    const std::vector<int>& arrivedShown() const { return m_arrived; }

    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    // The covered part of a frontier edge.
    QLineF coveredPart(const Frontier& frontier) const;

    std::vector<Edge> m_edges;
    std::vector<Reached> m_reached;
    QRectF m_bounds;
    int m_shownReached = 0;
    std::vector<Frontier> m_frontier;
    std::vector<int> m_arrived;
    // Kept from paint to paint.
    mutable std::vector<QLineF> m_lines;
    mutable std::vector<QPointF> m_points;
};
