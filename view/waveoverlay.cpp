#include "waveoverlay.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <algorithm>

namespace {

const QColor RouteColour(40, 110, 220);
const QColor ReachedColour(20, 70, 170);
const QColor FrontierColour(250, 170, 60);
const QColor CoveredColour(220, 60, 30);
const QColor ArrivedColour(30, 180, 70);

// A pen whose width is the screen's whatever the zoom.
QPen screenPen(const QColor& colour, qreal width) {
    QPen pen(colour, width);
    pen.setCosmetic(true);
    pen.setCapStyle(Qt::RoundCap);
    return pen;
}

// A label is shown for an edge at least this long on screen.
constexpr qreal LabelledLength = 36;

} // namespace

WaveOverlay::WaveOverlay(std::vector<Edge> edges, std::vector<Reached> reached)
    : m_edges(std::move(edges)), m_reached(std::move(reached)) {
    setFlag(ItemUsesExtendedStyleOption); // the exposed part, not the whole, is painted
    setZValue(1000);                      // over the drawing and its route
    for (const Edge& edge : m_edges)
        if (edge.placed)
            m_bounds |= QRectF(edge.line.p1(), edge.line.p2()).normalized();
    for (const Reached& point : m_reached)
        if (point.placed)
            m_bounds |= QRectF(point.place, QSizeF(1, 1));
    // Room for the thick pens, the points and the labels.
    m_bounds.adjust(-12, -24, 60, 24);
}

void WaveOverlay::show(int reached, std::vector<Frontier> frontier, std::vector<int> arrived) {
    m_shownReached = std::clamp(reached, 0, int(m_reached.size()));
    m_frontier = std::move(frontier);
    m_arrived = std::move(arrived);
    update();
}

QLineF WaveOverlay::coveredPart(const Frontier& frontier) const {
    const QLineF& line = m_edges[size_t(frontier.edge)].line;
    const QLineF from = frontier.fromFirst ? line : QLineF(line.p2(), line.p1());
    return QLineF(from.p1(), from.pointAt(std::clamp(frontier.covered, 0.0, 1.0)));
}

void WaveOverlay::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    const QRectF exposed = option->exposedRect;
    const auto inView = [&exposed](const QLineF& line) {
        return QRectF(line.p1(), line.p2()).normalized().adjusted(-1, -1, 1, 1).intersects(exposed);
    };

    // The route edges of the points reached, then the points.
    m_lines.clear();
    m_points.clear();
    for (int i = 0; i < m_shownReached; ++i) {
        const Reached& point = m_reached[size_t(i)];
        if (point.placed && exposed.contains(point.place))
            m_points.push_back(point.place);
        if (point.edge >= 0 && m_edges[size_t(point.edge)].placed &&
            inView(m_edges[size_t(point.edge)].line))
            m_lines.push_back(m_edges[size_t(point.edge)].line);
    }
    painter->setPen(screenPen(RouteColour, 3));
    painter->drawLines(m_lines.data(), int(m_lines.size()));
    painter->setPen(screenPen(ReachedColour, 8));
    painter->drawPoints(m_points.data(), int(m_points.size()));

    // The frontier: the whole edge thin, the covered part thick.
    m_lines.clear();
    for (const Frontier& edge : m_frontier)
        if (m_edges[size_t(edge.edge)].placed && inView(m_edges[size_t(edge.edge)].line))
            m_lines.push_back(m_edges[size_t(edge.edge)].line);
    painter->setPen(screenPen(FrontierColour, 3));
    painter->drawLines(m_lines.data(), int(m_lines.size()));
    m_lines.clear();
    for (const Frontier& edge : m_frontier)
        if (m_edges[size_t(edge.edge)].placed && inView(m_edges[size_t(edge.edge)].line) &&
            edge.covered > 0)
            m_lines.push_back(coveredPart(edge));
    painter->setPen(screenPen(CoveredColour, 6));
    painter->drawLines(m_lines.data(), int(m_lines.size()));

    // The edges arriving now.
    m_lines.clear();
    for (const int edge : m_arrived)
        if (m_edges[size_t(edge)].placed && inView(m_edges[size_t(edge)].line))
            m_lines.push_back(m_edges[size_t(edge)].line);
    painter->setPen(screenPen(ArrivedColour, 8));
    painter->drawLines(m_lines.data(), int(m_lines.size()));

    // What remains of each frontier edge, where the edge is long enough on screen to carry it.
    const QTransform& toScreen = painter->worldTransform();
    painter->setPen(QColor(130, 30, 10));
    const QFontMetrics metrics(painter->font());
    for (const Frontier& edge : m_frontier) {
        const Edge& at = m_edges[size_t(edge.edge)];
        if (!at.placed || !inView(at.line) || edge.label.isEmpty())
            continue;
        if (toScreen.map(at.line).length() < LabelledLength)
            continue;
        const QPointF middle = at.line.center();
        const QRectF box(middle.x() + 4, middle.y() - metrics.height() - 2,
                         metrics.horizontalAdvance(edge.label) + 6, metrics.height() + 2);
        painter->fillRect(box, QColor(255, 250, 225, 220));
        painter->drawText(box, Qt::AlignCenter, edge.label);
    }
}
