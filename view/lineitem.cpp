/*
 * Keeps a line as a position, a size and either a slope or a list of bends, and works out from
 * these what is painted, hit and marked with an arrowhead. Setters return early when nothing
 * changes and otherwise call changed(). Bounds or a way are set first and the first end after
 * them, because which end counts as first depends on whether a way is present. Painting, arrow
 * placing and the half-way point work in scene coordinates, while the stroke, the pointer's band
 * and the bounding rectangle are relative to the position.
 */
#include "lineitem.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPathStroker>
#include <QPalette>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <cstdlib>

LineItem::LineItem()
    : DrawnItem(StaticKind), m_lineColor(QGuiApplication::palette().color(QPalette::WindowText)) {
    // The arrow length starts at 10, so this one-pixel box is widened to 10 by 10.
    setBounds({0, 0, 1, 1});
    changed();
}

// With y growing downwards, (0,0) to (5,5) is lsDown and (0,5) to (5,0) is lsUp. Exchanging the
// two points gives the same answer.
LineItem::LineSlopeKind LineItem::slopeBetween(int x1, int y1, int x2, int y2) {
    if ((x1 <= x2 && y1 <= y2) || (x1 >= x2 && y1 >= y2))
        return lsDown;
    return lsUp;
}

QRect LineItem::boundsBetween(int x1, int y1, int x2, int y2) {
    const auto span = [](int a, int b) {
        return static_cast<int>(std::max<qint64>(std::llabs(qint64(a) - b), 1));
    };
    // The size is the difference, not a count of pixels: x from 3 to 10 gives a width of 7, and
    // two equal x give 1.
    return {std::min(x1, x2), std::min(y1, y2), span(x1, x2), span(y1, y2)};
}

QRect LineItem::bounds() const {
    return {pos().toPoint(), m_size};
}

void LineItem::setBounds(const QRect& bounds) {
    const QSize size{std::max(bounds.width(), m_arrowLength),
                     std::max(bounds.height(), m_arrowLength)};
    // A line on a way must become straight even when its bounds already match, so a way rules out
    // the early return.
    if (size == m_size && pos() == QPointF(bounds.topLeft()) && m_way.empty())
        return;
    m_way.clear();
    m_size = size;
    assignPos(bounds.topLeft());
    changed();
}

void LineItem::setLineWidth(int width) {
    width = std::max(width, 0);
    if (width == m_lineWidth)
        return;
    m_lineWidth = width;
    changed();
}

void LineItem::setLineColor(const QColor& colour) {
    if (colour == m_lineColor)
        return;
    m_lineColor = colour;
    changed();
}

void LineItem::setLineSlope(LineSlopeKind slope) {
    if (slope == m_slope)
        return;
    m_slope = slope;
    changed();
}

void LineItem::setArrowLength(int length) {
    m_arrowLength = std::max(length, 0);
    // Setting the same bounds again enforces the new minimum. They only grow here: after a length
    // of 10, going to 0 leaves a 10 by 10 box as it is. A line on a way becomes straight.
    setBounds(bounds());
}

void LineItem::setDirection(const Direction& direction) {
    if (direction == m_direction)
        return;
    m_direction = direction;
    changed();
}

// Neither setBounds() nor setWay() updates this flag, so it must be told again after a line
// changes between straight and bent. A straight line from (9,0) to (2,5) runs backward; a way with
// the same ends does not.
void LineItem::setFirstEnd(int x1, int y1, int x2, int y2) {
    // A straight stroke runs from its left end (its upper one when both stand level); a way runs
    // from the first end.
    const bool backward = m_way.empty() && (x1 > x2 || (x1 == x2 && y1 > y2));
    if (backward == m_backward)
        return;
    m_backward = backward;
    changed();
}

// The code is taken as the two point codes joined without a separator. "P2P1" with first "P1" and
// second "P2" is swapped. A code that fits both orders, or neither, counts as not swapped.
bool LineItem::endsSwappedIn(const QString& ecode, const QString& first, const QString& second) {
    const auto joins = [&](const QString& a, const QString& b) {
        return ecode.size() == a.size() + b.size() && ecode.startsWith(a, Qt::CaseInsensitive) &&
               ecode.endsWith(b, Qt::CaseInsensitive);
    };
    return !joins(first, second) && joins(second, first);
}

bool LineItem::strokeArrow(const QLineF& stroke, bool backward, QPointF& middle, QPointF& heading) {
    const qreal length = stroke.length();
    if (length <= 0)
        return false;
    // For (0,0) to (6,8) the length is 10, the middle (3,4) and the heading (0.6,0.8), or
    // (-0.6,-0.8) when backward.
    middle = stroke.center();
    heading = (stroke.p2() - stroke.p1()) / length;
    if (backward)
        heading = -heading;
    return true;
}

bool LineItem::sceneArrow(QPointF& middle, QPointF& heading) const {
    if (!m_direction.oneway)
        return false;
    if (m_way.empty())
        return strokeArrow(sceneStroke(), m_backward, middle, heading);
    // Half the length is walked off piece by piece. A way (0,0), (10,0), (10,4) is 14 long, so the
    // arrow sits 7 along the first piece, heading (1,0). The backward flag plays no part, as a way
    // already starts at the first end.
    qreal total = 0;
    for (size_t i = 1; i < m_way.size(); ++i)
        total += QLineF(m_way[i - 1], m_way[i]).length();
    if (total <= 0)
        return false;
    qreal left = total / 2;
    for (size_t i = 1; i < m_way.size(); ++i) {
        const QLineF piece(m_way[i - 1], m_way[i]);
        const qreal length = piece.length();
        // Rounding may leave slightly more than the last piece holds, so that piece is accepted
        // anyway and the share is capped at its end. Pieces without length are passed over, since
        // they have no heading.
        if (length > 0 && (length >= left || i + 1 == m_way.size())) {
            middle = piece.pointAt(std::min(left / length, 1.0)) + pos();
            heading = (piece.p2() - piece.p1()) / length;
            return true;
        }
        left -= length;
    }
    return false;
}

std::array<QPointF, 3> LineItem::arrowHead(const QPointF& middle, const QPointF& heading, int width,
                                           qreal scale) {
    // Dividing by the scale cancels the zoom, so the scale must be above 0. Width 2 at scale 2
    // gives a length of 5 and a half width of 2 in the scene, which is 10 by 8 pixels on screen.
    const qreal length = arrowHeadLength(width) / scale;
    const qreal half = (2 + std::max(width, 1)) / scale;
    const QPointF normal(-heading.y(), heading.x());
    const QPointF tip = middle + heading * (length / 2);
    const QPointF base = middle - heading * (length / 2);
    return {tip, base + normal * half, base - normal * half};
}

void LineItem::setWay(const std::vector<QPoint>& way) {
    if (way.size() <= 2) {
        if (m_way.empty())
            return;
        m_way.clear();
        changed();
        return;
    }
    int left = way.front().x(), right = left, top = way.front().y(), bottom = top;
    for (const QPoint& at : way) {
        left = std::min(left, at.x());
        right = std::max(right, at.x());
        top = std::min(top, at.y());
        bottom = std::max(bottom, at.y());
    }
    // A level or upright way still gets one pixel of thickness here.
    const QRect covered = boundsBetween(left, top, right, bottom);
    m_way.clear();
    m_way.reserve(way.size());
    // Points are kept relative to the top-left corner, so that moving the line changes only its
    // position. The way (5,5), (5,9), (8,9) is stored as (0,0), (0,4), (3,4).
    for (const QPoint& at : way)
        m_way.emplace_back(at - covered.topLeft());
    // Set directly: the arrow's minimum size does not apply to a way.
    m_size = covered.size();
    assignPos(covered.topLeft());
    changed();
}

// Gives at least two points in either case, which sceneMiddle() relies on when it takes the front
// one.
std::vector<QPointF> LineItem::scenePolyline() const {
    if (m_way.empty()) {
        const QLineF line = sceneStroke();
        return {line.p1(), line.p2()};
    }
    std::vector<QPointF> polyline;
    polyline.reserve(m_way.size());
    for (const QPointF& at : m_way)
        polyline.push_back(at + pos());
    return polyline;
}

void LineItem::appendScenePieces(std::vector<QLineF>& pieces) const {
    if (m_way.empty()) {
        pieces.push_back(sceneStroke());
        return;
    }
    const QPointF origin = pos();
    for (size_t i = 1; i < m_way.size(); ++i)
        pieces.emplace_back(m_way[i - 1] + origin, m_way[i] + origin);
}

QPointF LineItem::sceneMiddle() const {
    const std::vector<QPointF> polyline = scenePolyline();
    qreal total = 0;
    for (size_t i = 1; i < polyline.size(); ++i)
        total += QLineF(polyline[i - 1], polyline[i]).length();
    qreal left = total / 2;
    for (size_t i = 1; i < polyline.size(); ++i) {
        const QLineF piece(polyline[i - 1], polyline[i]);
        if (piece.length() >= left && piece.length() > 0)
            return piece.pointAt(left / piece.length());
        left -= piece.length();
    }
    // Reached by a line without length, such as a straight one whose bounds are one pixel each way
    // and whose arrow length is 0.
    return polyline.front();
}

QLineF LineItem::stroke() const {
    if (!m_way.empty())
        return {m_way.front(), m_way.back()};
    // A side of one pixel stands for two ends level with each other (the bounds are never
    // thinner): the stroke runs flat along it rather than drifting by a pixel.
    const qreal inset = m_arrowLength / 2;
    // Whole-number division: 10 and 11 both give 5. Bounds of 30 by 20 with arrow length 10 give a
    // stroke from (5,5) to (25,15) for lsDown, and from (5,15) to (25,5) for lsUp.
    const qreal left = inset;
    const qreal right = m_size.width() > 1 ? m_size.width() - inset : left;
    const qreal top = inset;
    const qreal bottom = m_size.height() > 1 ? m_size.height() - inset : top;
    if (m_slope == lsDown)
        return {left, top, right, bottom};
    return {left, bottom, right, top};
}

// boundsMargin() must stay at least this large, because hits() gives up outside the bounds before
// it looks at the band.
int LineItem::pointerReach() const {
    return std::max(m_lineWidth / 2, 4);
}

int LineItem::boundsMargin(int width) {
    // The pointer's band, or the pen with a pixel to spare.
    return std::max(std::max(width / 2, 4), width / 2 + 1);
}

// Half of a head that is at most a third of the longer side is a sixth of that side: bounds of 60
// by 10 give 10, plus 1 to spare.
qreal LineItem::arrowReach() const {
    // An arrowhead is drawn only on a line at least ArrowsPerLine heads long on screen, and is
    // narrower than long: it never reaches further from the line than that share of its bounds.
    return m_direction.oneway
               ? std::max(m_size.width(), m_size.height()) / (2.0 * ArrowsPerLine) + 1
               : 0;
}

// The longer side of the bounds stands in for the stroke's length. At width 1 the head is 8 pixels
// long, so that side must measure 24 pixels on screen.
bool LineItem::bearsArrowAt(qreal scale) const {
    return m_direction.oneway && std::max(m_size.width(), m_size.height()) * scale >=
                                     ArrowsPerLine * arrowHeadLength(m_lineWidth);
}

QRectF LineItem::boundingRect() const {
    const qreal margin = boundsMargin(m_lineWidth) + arrowReach();
    return QRectF(QPointF(0, 0), QSizeF(m_size)).adjusted(-margin, -margin, margin, margin);
}

// Takes back what boundingRect() added, so the two must change together, and stroke() with them.
// At width 1 the margin is 4: scene bounds of 38 by 9 shrink to 30 by 1, a level stroke 30 long.
QLineF LineItem::strokeWithin(const QRectF& sceneBounds, int width, LineSlopeKind slope) {
    // stroke() at ArrowLength 0, placed where the bounds without their margin stand.
    const qreal margin = boundsMargin(width);
    const qreal left = sceneBounds.left() + margin;
    const qreal top = sceneBounds.top() + margin;
    const qreal w = sceneBounds.width() - 2 * margin;
    const qreal h = sceneBounds.height() - 2 * margin;
    const qreal right = w > 1 ? left + w : left;
    const qreal bottom = h > 1 ? top + h : top;
    if (slope == lsDown)
        return {left, top, right, bottom};
    return {left, bottom, right, top};
}

QPainterPath LineItem::shape() const {
    QPainterPath path;
    if (m_way.empty()) {
        const QLineF line = stroke();
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    } else {
        path.moveTo(m_way.front());
        for (size_t i = 1; i < m_way.size(); ++i)
            path.lineTo(m_way[i]);
    }
    QPainterPathStroker band;
    band.setWidth(2 * pointerReach());
    // Flat caps end the band at the line's ends instead of reaching past them.
    band.setCapStyle(Qt::FlatCap);
    return band.createStroke(path);
}

bool LineItem::hits(const QRectF& sceneRect) const {
    if (!DrawnItem::hits(sceneRect)) // outside the bounds, the band cannot reach
        return false;
    const QPainterPath band = shape().translated(pos());
    // A rectangle without area is treated as a single point, its top-left corner.
    if (sceneRect.isEmpty())
        return band.contains(sceneRect.topLeft());
    return band.intersects(sceneRect);
}

QPen LineItem::pen(int width, const QColor& colour) {
    // Square ends close the joints where lines meet, at a tenth of the cost of round ones.
    QPen pen(colour, width, Qt::SolidLine, Qt::SquareCap);
    pen.setCosmetic(true);
    return pen;
}

void LineItem::paint(QPainter& painter) const {
    // A cosmetic pen of width 0 would still draw a line one pixel wide.
    if (m_lineWidth <= 0)
        return;
    painter.setPen(pen(m_lineWidth, m_lineColor));
    if (m_way.empty()) {
        painter.drawLine(sceneStroke());
    } else {
        const std::vector<QPointF> polyline = scenePolyline();
        painter.drawPolyline(polyline.data(), static_cast<int>(polyline.size()));
    }
    // The determinant is the factor by which areas grow: a zoom of 2 gives 4, and so a scale of 2.
    // The absolute value lets a mirrored view work too.
    const qreal scale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    QPointF middle, heading;
    if (scale > 0 && bearsArrowAt(scale) && sceneArrow(middle, heading)) {
        const std::array<QPointF, 3> head = arrowHead(middle, heading, m_lineWidth, scale);
        // An outline would make the head larger than arrowHead() worked out.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_lineColor);
        painter.drawPolygon(head.data(), static_cast<int>(head.size()));
    }
}
