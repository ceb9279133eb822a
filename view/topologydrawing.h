#pragma once

#include "drawingindex.h"
#include "drawingitems.h"
#include "drawingprogress.h"
#include "lengthmode.h"
#include "lineitem.h"
#include "nameregistry.h"
#include "projectid.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class Database;
class DrawingLayer;
class QGraphicsScene;
class QPainter;

// The drawing of a project's graph: a circle and a label per point, a line and a label per
// connected edge, each named after its code (labels "M" + code) and found again by that name
// without regard to case.
//
// The elements are light objects of the drawing's own (see DrawnItem), painted by one layer item
// in the order they were made and found by place through an index; the scene holds that layer
// and whatever a view draws over it. The scene's origin is the canvas's top-left corner; its rect
// reaches from there to the right and lower edges of the drawing, so parts left of or above the
// origin are not shown. Hover hints of circles and lines are shown as balloons.
class TopologyDrawing final : public QObject, private DrawnItemOwner {
    Q_OBJECT

public:
    explicit TopologyDrawing(const QFont& labelFont, QObject* parent = nullptr);
    ~TopologyDrawing() override;

    // The scene shows the drawing through one layer item of its own; items may be added over it,
    // but the scene must never be cleared.
    QGraphicsScene* scene() const { return m_scene; }
    // The item that paints the elements.
    const DrawingLayer& layer() const { return *m_layer; }

    // Names that the window's own controls bear; no item of the drawing may take them.
    void reserveNames(const QStringList& names);

    // Removes the previous drawing: every label named "M...", every circle and line named
    // "P...", and whatever else an earlier, failed drawing left. Hidden helpers stay.
    void clear();

    // Draws the points and then the connected edges of project `dprid`, read from `db`, and files
    // them by place. Each edge shows its length of `mode`. The view shows nothing of the drawing
    // until it is complete.
    // `progress`, when given, hears at the start and end of each stage and every few hundred rows
    // in between; when it answers false, the drawing stops, every element it made goes, and
    // draw() answers false. The store is only read.
    // Throws StoreError for a failing statement, CommandError for an item name that is invalid or
    // taken; the items made up to then stay.
    bool draw(Database& db, ProjectId dprid, LengthMode mode, const DrawingProgress& progress = {});

    // Shows or hides every label named "M...".
    void setLabelsVisible(bool visible);

    // Circles and labels too small on screen to be seen or read are not painted (they stay
    // visible, named and found). With full detail everything is painted, as a picture needs.
    void setFullDetail(bool full);

    // The element of that name (any case), or null.
    DrawnItem* findItem(const QString& name) const;
    // The edge line of that name (any case), or null when no line bears it.
    LineItem* findLine(const QString& name) const;

    // The visible elements whose shapes reach into `sceneRect` (or hold its corner when it is
    // empty), the topmost first.
    std::vector<DrawnItem*> itemsAt(const QRectF& sceneRect) const;

    // The hint of the topmost visible item under the pointer at `scenePos`; empty when that item
    // has none.
    QString hintAt(const QPointF& scenePos) const;

    // The elements of the drawing in the order in which they were made.
    const std::vector<std::unique_ptr<DrawnItem>>& items() const { return m_items; }

    // Single items, for edits that change one point or edge without drawing anew. They keep the
    // geometry, colours and names of draw(); a new label is shown when `labelVisible` is true.
    // Throws CommandError for a name that is invalid or taken.

    // Makes or updates the circle and the label of a point at (x, y).
    void setPoint(const QString& code, const QString& name, int x, int y, bool isBegin, bool isEnd,
                  bool labelVisible);
    void removePoint(const QString& code);
    // Moves a point's circle and label only; false when the point is not drawn.
    bool placePoint(const QString& code, int x, int y);
    // Makes or updates the line and the label of a connected edge from its first point (x1, y1)
    // to its second (x2, y2), showing `hint`. The line follows `bends` (scene pixels from the
    // first end) when given; without them, a line that already follows a way keeps its bends and
    // only its ends move, and a new one is straight. A bent edge's label stands half-way along it.
    // The line takes `direction` when given, else keeps its own (a new one is two-way).
    void setEdge(const QString& ecode, int x1, int y1, int x2, int y2, const QString& hint,
                 bool labelVisible, std::optional<std::vector<QPoint>> bends = std::nullopt,
                 std::optional<LineItem::Direction> direction = std::nullopt);
    void removeEdge(const QString& ecode);
    // The centre of the point's circle; nothing when it is not drawn.
    std::optional<QPoint> pointPosition(const QString& code) const;
    // The lines that end at the point, found by their edge codes (first code, then second).
    QList<LineItem*> linesAt(const QString& code);
    // What the visible elements cover, with the pixel their pens may reach beyond; null when
    // nothing is drawn.
    QRectF drawnBounds() const;
    // Paints the elements lying in `source` (scene coordinates, through the painter's transform),
    // and nothing that a view adds over them.
    void paintElements(QPainter& painter, const QRectF& source) const;
    // The hint of the topmost visible item of the drawing within `sceneRect` (at its corner when it
    // is empty), as the pointer would find it.
    QString hintNear(const QRectF& sceneRect) const;

private:
    void itemChanged(DrawnItem& item, const QRectF& oldBounds) override;

    // Each drawn point's place by its code.
    using PointPlaces = std::unordered_map<QString, QPoint>;
    // Each answers false when the progress asked to stop.
    bool drawPoints(Database& db, ProjectId project, const DrawingProgress& progress,
                    PointPlaces& places);
    bool drawEdges(Database& db, ProjectId project, LengthMode mode,
                   const DrawingProgress& progress, const PointPlaces& places);
    bool fileElements(const DrawingProgress& progress);
    void addItem(std::unique_ptr<DrawnItem> item, const QString& name);
    void addLabel(const QString& text, const QString& name, int left, int top);
    void growTo(const QRectF& rect);
    void fitSceneRect();
    void removeItem(const QString& name);
    void placeLabel(const QString& name, const QString& text, int left, int top, bool visible);
    void buildLineIndex();
    // Ends a change of many elements: one repaint, the paint copy made anew, and the place index
    // too when next asked for if the elements' places changed.
    void endBulkChange(bool placesChanged);

    QGraphicsScene* m_scene = nullptr;
    const LabelStyle m_labelStyle;
    // The names of the window's own controls and hidden helpers, and those of the elements: a
    // refresh empties the second at once.
    NameRegistry m_reserved;
    NameRegistry m_names;
    std::vector<std::unique_ptr<DrawnItem>> m_items;
    DrawingLayer* m_layer = nullptr; // in the scene; deleted by the drawing, before the elements
    std::uint64_t m_nextOrder = 1;

    // Where elements lie, filed when first asked for and kept by the single item edits.
    mutable DrawingIndex m_placeIndex;
    mutable bool m_placeIndexValid = false;
    // While many elements change at once, each does not repaint or file itself.
    bool m_bulk = false;
    // While draw() runs, the elements are incomplete: nothing is found by place.
    bool m_drawing = false;

    qreal m_right = 0;
    qreal m_bottom = 0;
    // Lines by the upper-case codes of their ends; made when first asked for, kept by the single
    // item edits, dropped by clear() and draw().
    QHash<QString, QList<LineItem*>> m_linesByPoint;
    bool m_lineIndexValid = false;

    // Hidden helpers made with the window; they take their names but are never drawn.
    std::unique_ptr<PointItem> m_shape1;
    std::unique_ptr<LineItem> m_rzLine1;
};
