#pragma once

#include "drawingitems.h"

#include <QColor>
#include <QLineF>
#include <QPainterPath>
#include <QRect>
#include <QString>
#include <algorithm>
#include <array>
#include <vector>

// A straight line drawn between two opposite corners of its bounds.
//
// lsDown runs from the top-left to the bottom-right corner, lsUp from the bottom-left to the
// top-right one. ArrowLength pulls each end half its value in from its corner and keeps the bounds
// at least that large; at 0 the ends are exactly the corners. Along a side of one pixel the line
// runs flat, as between two ends level with each other. The pointer reaches the line only in
// a band of max(LineWidth div 2, 4) pixels to either side of its stroke.
//
// A line may instead follow a way: from one end through its bends to the other. Its bounds are
// then what the way covers (at least one pixel each way), and the slope and ArrowLength do not
// apply.
//
// An edge's line has a first end (its edge's first point) and a second; a one-way line bears an
// arrowhead half-way along it, pointing from the first end to the second.
class LineItem final : public DrawnItem {
public:
    static constexpr Kind StaticKind = Kind::Line;
    enum LineSlopeKind { lsDown, lsUp };

    // How the line's edge runs.
    struct Direction {
        bool oneway = false; // usable only from the first end to the second
        // The first end is the point whose code comes second in the line's name (an edge whose
        // ends were swapped keeps its code).
        bool endsSwapped = false;
        bool operator==(const Direction&) const = default;
    };

    LineItem();

    QRectF boundingRect() const override;
    bool hits(const QRectF& sceneRect) const override;
    void paint(QPainter& painter) const override;

    // lsDown when both points run the same way along x and y (or one of them does not change),
    // lsUp when one point lies strictly left of and strictly below the other.
    static LineSlopeKind slopeBetween(int x1, int y1, int x2, int y2);
    // left = min x, top = min y, width and height the differences but at least 1.
    static QRect boundsBetween(int x1, int y1, int x2, int y2);

    const QString& hint() const { return m_hint; }
    void setHint(const QString& hint) { m_hint = hint; }

    QRect bounds() const;
    // Places a straight line; a line that followed a way is straight afterwards.
    void setBounds(const QRect& bounds);

    int LineWidth() const { return m_lineWidth; }
    void setLineWidth(int width);
    const QColor& LineColor() const { return m_lineColor; }
    void setLineColor(const QColor& colour);
    LineSlopeKind LineSlope() const { return m_slope; }
    void setLineSlope(LineSlopeKind slope);
    int ArrowLength() const { return m_arrowLength; }
    void setArrowLength(int length);

    // The ends of the stroke in the item's own coordinates, and in the scene's; for a line with a
    // way, its two ends.
    QLineF stroke() const;
    QLineF sceneStroke() const { return stroke().translated(pos()); }
    // Whether the stroke follows from the scene bounds, the width and the slope alone (see
    // strokeWithin()): a straight two-way line without ArrowLength.
    bool strokeFollowsBounds() const {
        return m_way.empty() && m_arrowLength == 0 && !m_direction.oneway;
    }
    // The scene stroke of such a line of `width` and `slope` whose scene bounds are `sceneBounds`,
    // so that a copy of many lines need not keep both.
    static QLineF strokeWithin(const QRectF& sceneBounds, int width, LineSlopeKind slope);

    const Direction& direction() const { return m_direction; }
    void setDirection(const Direction& direction);
    // Tells the line that its first end is (x1, y1) and its second (x2, y2); a straight line's
    // stroke runs from left to right whichever end is first. Call after placing the line.
    void setFirstEnd(int x1, int y1, int x2, int y2);
    // Whether the edge's ends, as stored, come in the other order than in its code.
    static bool endsSwappedIn(const QString& ecode, const QString& first, const QString& second);

    // The arrowhead's place and heading: `middle` half-way along the stroke and `heading` the unit
    // vector there from the first end towards the second, in the scene. False for a two-way line,
    // or one without length.
    bool sceneArrow(QPointF& middle, QPointF& heading) const;
    // The same for a straight stroke that runs backward (from its p2 to its p1) or not.
    static bool strokeArrow(const QLineF& stroke, bool backward, QPointF& middle, QPointF& heading);
    // Whether the first end is the stroke's p2.
    bool runsBackward() const { return m_backward; }
    // The arrowhead of a line of `width`, as long and wide on screen whatever the zoom: its three
    // corners (tip first) at `middle` heading `heading`, `scale` screen pixels to a scene pixel.
    static std::array<QPointF, 3> arrowHead(const QPointF& middle, const QPointF& heading,
                                            int width, qreal scale);
    // The length, in screen pixels, of the arrowhead of a line of `width`; a line shorter on
    // screen than a few of them bears none.
    static qreal arrowHeadLength(int width) { return 6 + 2 * std::max(width, 1); }
    static constexpr int ArrowsPerLine = 3;
    // Whether, at `scale` screen pixels to a scene pixel, the line is one-way and long enough on
    // screen to bear its arrowhead.
    bool bearsArrowAt(qreal scale) const;

    // Makes the line follow `way` (scene coordinates: the first end, the bends, the second end),
    // placing it there; a way of two points or fewer makes the line straight again, keeping its
    // bounds.
    void setWay(const std::vector<QPoint>& way);
    bool hasWay() const { return !m_way.empty(); }
    // The way in the scene, or the straight stroke's two ends.
    std::vector<QPointF> scenePolyline() const;
    // Appends the pieces of the stroke, in the scene, to `pieces`.
    void appendScenePieces(std::vector<QLineF>& pieces) const;
    // The point half-way along the stroke, in the scene.
    QPointF sceneMiddle() const;
    // How far the pointer band reaches to either side of the stroke.
    int pointerReach() const;
    // How far the bounds reach beyond the line's corners, for a line of `width`.
    static int boundsMargin(int width);
    // The band the pointer reaches, in the item's own coordinates.
    QPainterPath shape() const;
    // The pen a line of that width and colour is stroked with; its width is the screen's,
    // whatever the zoom.
    static QPen pen(int width, const QColor& colour);

private:
    // First, where they fit into what the element's own fields leave free: a large drawing holds
    // millions of lines.
    Direction m_direction;
    bool m_backward = false; // the first end is the stroke's p2
    QString m_hint;
    QSize m_size{1, 1};
    int m_lineWidth = 1;
    QColor m_lineColor;
    LineSlopeKind m_slope = lsDown;
    int m_arrowLength = 10;
    std::vector<QPointF> m_way; // in the item's own coordinates; empty for a straight line
    // How far beyond the line's stroke its arrowhead may reach, in the scene.
    qreal arrowReach() const;
};
