/*
 * Shows the graph's scene and turns mouse, wheel and keyboard input into zooming, panning,
 * selecting and calls on the editor, which makes the changes to the graph. A press picks a
 * gesture, the moves carry it on, and the release ends it and hands the result to the editor. Hit
 * tests go through the drawing in a reach that widens when zoomed out, and they yield names. The
 * selection and the dragged point are held by name too, not by pointer, so an edit that removes an
 * element leaves nothing dangling. The selection mark is looked up afresh by that name after each
 * edit.
 */
#include "topologyview.h"

#include "balloonhints.h"
#include "canvaseditor.h"
#include "canvasprompts.h"
#include "drawingitems.h"
#include "lineitem.h"
#include "topologydrawing.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGraphicsLineItem>
#include <QGraphicsPathItem>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// Above every item of the drawing.
constexpr qreal OverlayZ = 1e9;

const QColor HintColour(140, 140, 140);

// Shared by the rubber band and the selection mark. The cosmetic pen keeps its width of 2 in
// screen pixels at whatever zoom, where a normal pen would thin out with the drawing.
QPen overlayPen() {
    QPen pen(QColor(255, 140, 0), 2, Qt::DashLine);
    pen.setCosmetic(true);
    return pen;
}

} // namespace

TopologyView::TopologyView(QGraphicsScene* scene, CanvasEditor& editor, QWidget* parent)
    : QGraphicsView(scene, parent), m_editor(editor) {
    // zoomBy() holds the point under the pointer by moving the scroll bars itself; an anchor of
    // Qt's own would shift the view a second time.
    setTransformationAnchor(QGraphicsView::NoAnchor);
    setResizeAnchor(QGraphicsView::NoAnchor);
    setDragMode(QGraphicsView::NoDrag);
    // Key presses reach the view only while it has the focus, which it takes by click and by Tab.
    setFocusPolicy(Qt::StrongFocus);
    // An edit may move or remove the selected element, so the mark is built again from what the
    // drawing now holds.
    connect(&m_editor, &CanvasEditor::edited, this, &TopologyView::updateSelectionMark);
}

// The overlay items belong to the scene, which the drawing owns and may take down first.
TopologyView::~TopologyView() = default;

// One matrix entry is enough because the transforms set in this class are the identity or the same
// scale on both axes. A rotation or an uneven scale would break this.
qreal TopologyView::zoom() const {
    return transform().m11();
}

// Zooms so that the scene point under `viewportPos` stays there, as far as the scroll bars' ranges
// allow.
void TopologyView::zoomBy(qreal factor, const QPointF& viewportPos) {
    const qreal target = std::clamp(zoom() * factor, MinZoom, MaxZoom);
    // At a limit the clamped target equals the present zoom, so further steps neither rescale nor
    // scroll.
    if (qFuzzyCompare(target, zoom()))
        return;
    const QPoint at = viewportPos.toPoint();
    // Must be read before the new transform is set, and mapped back after it. If the point at
    // pixel 100 lands at 250 after zooming in, the scroll bar advances by 150 and brings it back
    // to 100.
    const QPointF anchor = mapToScene(at);
    setTransform(QTransform::fromScale(target, target));
    const QPoint moved = mapFromScene(anchor);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + moved.x() - at.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + moved.y() - at.y());
}

void TopologyView::fitGraph() {
    QRectF bounds = m_editor.drawing().drawnBounds();
    // With nothing visible there is no extent to fit, so the view goes back to 100 %.
    if (bounds.isEmpty()) {
        actualSize();
        return;
    }
    // A drawing near the canvas's corner is shown from the corner, so that the whole canvas is
    // in view and no scroll bar is left.
    if (bounds.left() >= 0 && bounds.left() < bounds.width() / 4)
        bounds.setLeft(0);
    // A top of 30 with a height of 200 is below the quarter of 50, so the area grows up to 0 and
    // becomes 230 high; a top of 60 stays. A negative top is left alone, as 0 would cut the
    // drawing.
    if (bounds.top() >= 0 && bounds.top() < bounds.height() / 4)
        bounds.setTop(0);
    // The scale leaves FitMargin screen pixels on every side, in the viewport as it is without
    // scroll bars.
    const QSize room = maximumViewportSize() - QSize(2 * FitMargin, 2 * FitMargin);
    // The tighter direction decides: room of 760 by 560 for bounds of 1520 by 700 gives 0.5 and
    // 0.8, so 0.5 is taken. A viewport smaller than its margins gives a negative ratio, which the
    // clamp raises to MinZoom.
    const qreal scale = std::clamp(std::min(room.width() / std::max<qreal>(bounds.width(), 1),
                                            room.height() / std::max<qreal>(bounds.height(), 1)),
                                   MinZoom, MaxZoom);
    // The scale comes first, since centring works out the scroll position from the current
    // transform.
    setTransform(QTransform::fromScale(scale, scale));
    centerOn(bounds.center());
}

// Goes by the elements that exist, not those visible, so a drawing with hidden labels does not
// count as empty.
QString TopologyView::emptyHint() const {
    if (!m_editor.drawing().items().empty())
        return {};
    return QStringLiteral("画布上还没有质点。\n"
                          "可以点选“载入演示项目”看一个例子，\n"
                          "或用“文件 → 导入…”读入一个图，\n"
                          "或在这里双击添加第一个质点。");
}

void TopologyView::drawForeground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawForeground(painter, rect);
    const QString hint = emptyHint();
    // A repaint of a part only (a point added, the drawing cleared) would leave the text cut or
    // missing: when it comes or goes, the whole canvas is painted again.
    if (const bool shown = !hint.isEmpty(); shown != m_hintPainted) {
        // Stored before the repaint is asked for, so that the next pass finds the state unchanged
        // and does not ask again without end.
        m_hintPainted = shown;
        viewport()->update();
    }
    if (hint.isEmpty())
        return;
    painter->save();
    painter->resetTransform(); // in the canvas's pixels, wherever the scene lies and whatever zoom
    painter->setPen(HintColour);
    QFont font = painter->font();
    font.setPointSizeF(font.pointSizeF() * 1.2);
    painter->setFont(font);
    painter->drawText(viewport()->rect(), Qt::AlignCenter, hint);
    painter->restore();
}

void TopologyView::actualSize() {
    setTransform(QTransform());
}

// Keeps the scene point in the middle rather than the scroll values, so the place still holds if
// the viewport has another size when it is restored. A second call for the same project replaces
// the first.
void TopologyView::keepPlace(int project) {
    m_places.insert(project, {zoom(), mapToScene(viewport()->rect().center())});
}

void TopologyView::restorePlace(int project) {
    const auto kept = m_places.constFind(project);
    if (kept == m_places.constEnd()) {
        // A project without a kept place opens at 100 % with its upper left corner in view.
        actualSize();
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
        return;
    }
    setTransform(QTransform::fromScale(kept->zoom, kept->zoom));
    centerOn(kept->middle);
}

void TopologyView::forgetPlace(int project) {
    m_places.remove(project);
}

// Zooms about the pointer while it is over the canvas, else about the canvas's middle.
void TopologyView::zoomAtKeyboard(qreal factor) {
    const QPoint pointer = viewport()->mapFromGlobal(QCursor::pos());
    const bool inside = viewport()->rect().contains(pointer);
    zoomBy(factor, inside ? QPointF(pointer) : QPointF(viewport()->rect().center()));
}

QRectF TopologyView::reachAround(const QPoint& viewportPos) const {
    // At 100 % and closer the items' own shapes decide; zoomed out, the reach grows so that it
    // stays a few screen pixels wide.
    const qreal extra = std::max<qreal>(0, Reach / zoom() - Reach);
    const QPointF at = mapToScene(viewportPos);
    // At zoom 0.5 the extra is Reach / 0.5 - Reach, that is Reach scene units to each side. At
    // zoom 1 and above it is 0, and the sizeless rect is taken by itemsAt() as a single point.
    return {at.x() - extra, at.y() - extra, 2 * extra, 2 * extra};
}

namespace {

// The name of the topmost element of one type within `reach`, or empty. Elements of other types
// are passed over, so a label lying on a circle does not keep the circle from being picked.
template <typename Item> QString nearest(const TopologyDrawing& drawing, const QRectF& reach) {
    for (const DrawnItem* item : drawing.itemsAt(reach))
        if (const auto* found = drawn_cast<Item>(item); found && !found->name().isEmpty())
            return found->name();
    return {};
}

} // namespace

QString TopologyView::pointAt(const QPoint& viewportPos) const {
    return nearest<PointItem>(m_editor.drawing(), reachAround(viewportPos));
}

QString TopologyView::lineAt(const QPoint& viewportPos) const {
    return nearest<LineItem>(m_editor.drawing(), reachAround(viewportPos));
}

bool TopologyView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QGraphicsView::viewportEvent(event);
    // Answered here instead of being passed to the scene, whose help handler probes a single
    // point; this way hints show within the same reach as clicks.
    const auto* help = static_cast<QHelpEvent*>(event);
    const QRectF reach = reachAround(help->pos());
    const TopologyDrawing& drawing = m_editor.drawing();
    const QString hint = drawing.hintNear(reach);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), balloonText(hint), viewport());
    return true;
}

void TopologyView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // A wheel notch counts as 120, so a finer device sending 60 zooms by the square root of
    // ZoomStep. A purely sideways turn gives 0 and leaves the zoom alone.
    const qreal steps = event->angleDelta().y() / 120.0;
    if (steps != 0)
        zoomBy(std::pow(ZoomStep, steps), event->position());
    event->accept();
}

void TopologyView::keyPressEvent(QKeyEvent* event) {
    const bool control = event->modifiers() & Qt::ControlModifier;
    // Ctrl with the equals key counts as plus, so zooming in needs no Shift where both signs share
    // a key.
    if (control && (event->key() == Qt::Key_Plus || event->key() == Qt::Key_Equal)) {
        zoomAtKeyboard(ZoomStep);
    } else if (control && event->key() == Qt::Key_Minus) {
        zoomAtKeyboard(1 / ZoomStep);
    } else if (control && event->key() == Qt::Key_0) {
        fitGraph();
    } else if (control && event->key() == Qt::Key_1) {
        actualSize();
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        deleteSelection();
    } else if (event->matches(QKeySequence::Undo)) {
        m_editor.undo();
    } else if (event->matches(QKeySequence::Redo) || (control && event->key() == Qt::Key_Y)) {
        m_editor.redo();
    } else {
        // Keys not handled here keep the base class's behaviour, and its decision whether the
        // event is accepted.
        QGraphicsView::keyPressEvent(event);
        return;
    }
    event->accept();
}

void TopologyView::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    // A second button may go down in the middle of a drag; the old gesture is dropped without an
    // edit before the press state is set anew.
    endGesture();
    const QPoint pos = event->position().toPoint();
    m_pressPos = pos;
    m_lastPos = pos;
    m_moved = false;
    if (event->button() == Qt::MiddleButton) {
        m_gesture = Gesture::Pan;
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QGraphicsView::mousePressEvent(event);
        return;
    }
    event->accept();
    // Points are tried before lines because edges end at the centres of circles, where both would
    // be hit.
    if (const QString code = pointAt(pos); !code.isEmpty()) {
        m_dragCode = code;
        const QPointF centre = m_editor.drawing().pointPosition(code).value_or(QPoint());
        if (event->modifiers() & Qt::ShiftModifier) {
            m_gesture = Gesture::Connect;
            m_rubberBand = scene()->addLine(QLineF(centre, mapToScene(pos)), overlayPen());
            m_rubberBand->setZValue(OverlayZ);
        } else {
            m_gesture = Gesture::MovePoint;
            // Keeps the point from jumping to the pointer. With the centre at (100, 100) and a
            // press at (103, 98) the offset is (-3, 2), so a pointer at (150, 150) puts the centre
            // at (147, 152).
            m_grabOffset = centre - mapToScene(pos);
            select(code);
        }
        return;
    }
    if (const QString line = lineAt(pos); !line.isEmpty()) {
        // A line can be selected but not dragged, so the gesture stays None.
        select(line);
        return;
    }
    // A left press on empty canvas may become a pan or a plain click; the release tells them apart
    // by `m_moved`.
    m_gesture = Gesture::Pan;
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void TopologyView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    switch (m_gesture) {
    case Gesture::Pan: {
        const QPoint delta = pos - m_lastPos;
        m_lastPos = pos;
        // Once set it stays set, so a pan that returns to its start is not taken for a click.
        m_moved = m_moved || (pos - m_pressPos).manhattanLength() > 0;
        // The scroll values go against the pointer, which makes the canvas follow the hand.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        break;
    }
    case Gesture::MovePoint:
        // A hand that trembles during a click must not shift the point. After the threshold is
        // passed once, small moves count as well.
        if (!m_moved && (pos - m_pressPos).manhattanLength() < QApplication::startDragDistance())
            break;
        m_moved = true;
        m_editor.dragPoint(m_dragCode, mapToScene(pos) + m_grabOffset);
        updateSelectionMark();
        break;
    case Gesture::Connect:
        if (m_rubberBand) {
            QLineF line = m_rubberBand->line();
            line.setP2(mapToScene(pos));
            m_rubberBand->setLine(line);
        }
        break;
    case Gesture::None:
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    event->accept();
}

void TopologyView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Copied first because endGesture() clears the gesture and the code, and it has to run before
    // the editor is called so that no gesture is active during the edit.
    const Gesture gesture = m_gesture;
    const QString code = m_dragCode;
    const bool moved = m_moved;
    const QPointF grabOffset = m_grabOffset;
    endGesture();
    switch (gesture) {
    case Gesture::Pan:
        // Only a left click on empty canvas clears the selection; a middle click leaves it.
        if (!moved && event->button() == Qt::LeftButton)
            select({});
        break;
    case Gesture::MovePoint:
        if (moved)
            m_editor.movePoint(code, mapToScene(pos) + grabOffset);
        break;
    case Gesture::Connect:
        // A band let go over empty canvas or over a line connects nothing.
        if (const QString target = pointAt(pos); !target.isEmpty())
            m_editor.connectPoints(code, target);
        break;
    case Gesture::None:
        QGraphicsView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
}

// May be called at any time, also with no gesture running. Deleting the band takes it out of the
// scene as well; the pointer is cleared so that it is not deleted twice.
void TopologyView::endGesture() {
    m_gesture = Gesture::None;
    m_dragCode.clear();
    viewport()->unsetCursor();
    delete m_rubberBand;
    m_rubberBand = nullptr;
}

void TopologyView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A double click on an existing point or line is swallowed, so that no new point is put on top
    // of it.
    if (event->button() != Qt::LeftButton || !pointAt(pos).isEmpty() || !lineAt(pos).isEmpty()) {
        event->accept();
        return;
    }
    endGesture();
    event->accept();
    m_editor.addPoint(mapToScene(pos));
}

void TopologyView::contextMenuEvent(QContextMenuEvent* event) {
    endGesture();
    event->accept();
    CanvasPrompts& prompts = m_editor.prompts();
    if (const QString code = pointAt(event->pos()); !code.isEmpty()) {
        select(code);
        const int chosen = prompts.chooseMenu(this,
                                              {{QStringLiteral("设为起点")},
                                               {QStringLiteral("设为终点")},
                                               {QStringLiteral("编辑…")},
                                               {QStringLiteral("删除质点")}},
                                              event->globalPos());
        // The numbers are the positions of the entries in the list above, so both must be changed
        // together. Any other answer changes nothing.
        switch (chosen) {
        case 0:
            m_editor.setFlag(code, EndFlag::Begin);
            break;
        case 1:
            m_editor.setFlag(code, EndFlag::End);
            break;
        case 2:
            m_editor.editPoint(code);
            break;
        case 3:
            m_editor.deletePoint(code);
            break;
        default:
            break;
        }
        return;
    }
    if (const QString line = lineAt(event->pos()); !line.isEmpty()) {
        select(line);
        // In the computed mode the length follows from the coordinates.
        const bool handEntered = m_editor.lengthMode() == LengthMode::HandEntered;
        // May be empty; the direction entries are then disabled and the menu shows a general pair
        // of ends.
        const std::optional<StoredEdge> edge = m_editor.storedEdge(line);
        const bool oneway = edge && edge->oneway;
        const QString ends =
            edge ? QStringLiteral("%1→%2").arg(edge->code1, edge->code2) : QStringLiteral("P1→P2");
        const int chosen =
            prompts.chooseMenu(this,
                               {{QStringLiteral("修改边长…"), handEntered},
                                {QStringLiteral("断开")},
                                {QStringLiteral("设为单向（%1）").arg(ends), edge && !oneway},
                                {QStringLiteral("反向"), oneway},
                                {QStringLiteral("设为双向"), oneway}},
                               event->globalPos());
        // Each branch repeats the condition that enabled its entry, so the number of a disabled
        // entry does nothing. For a one-way edge, 3 and 4 act and 2 does not.
        if (chosen == 0 && handEntered)
            m_editor.changeLength(line);
        else if (chosen == 1)
            m_editor.disconnect(line);
        else if (chosen == 2 && edge && !oneway)
            m_editor.setDirection(line, EdgeDirection::OneWay);
        else if (chosen == 3 && oneway)
            m_editor.setDirection(line, EdgeDirection::Reverse);
        else if (chosen == 4 && oneway)
            m_editor.setDirection(line, EdgeDirection::TwoWay);
    }
}

void TopologyView::deleteSelection() {
    const DrawnItem* item = m_editor.drawing().findItem(m_selection);
    if (!item)
        return;
    // A copy, because the edit can signal back into updateSelectionMark(), which clears
    // `m_selection` when the element is gone.
    const QString name = m_selection;
    if (item->kind() == DrawnItem::Kind::Point)
        m_editor.deletePoint(name);
    else if (item->kind() == DrawnItem::Kind::Line)
        m_editor.disconnect(name);
}

// An empty name clears the selection and removes its mark.
void TopologyView::select(const QString& name) {
    m_selection = name;
    updateSelectionMark();
}

// Drops what refers to elements by name, the running gesture and the selection, so that neither
// carries over to the new drawing.
void TopologyView::drawingReset() {
    endGesture();
    m_selection.clear();
    updateSelectionMark();
}

// Brings the mark in line with the selected element's present shape: a ring 3 units outside a
// circle's bounds, or a trace along a line with its bends.
void TopologyView::updateSelectionMark() {
    const DrawnItem* item =
        m_selection.isEmpty() ? nullptr : m_editor.drawing().findItem(m_selection);
    QPainterPath path;
    if (const auto* point = drawn_cast<PointItem>(item)) {
        path.addEllipse(point->sceneBoundingRect().adjusted(-3, -3, 3, 3));
    } else if (const auto* line = drawn_cast<LineItem>(item)) {
        const std::vector<QPointF> polyline = line->scenePolyline();
        path.moveTo(polyline.front());
        for (size_t i = 1; i < polyline.size(); ++i)
            path.lineTo(polyline[i]);
    } else {
        // Nothing of that name is left, or it is neither a circle nor a line; the name is
        // forgotten too, so a later element that takes it does not appear selected.
        m_selection.clear();
        delete m_selectionMark;
        m_selectionMark = nullptr;
        return;
    }
    // The mark is made once and then only given new paths, which keeps its pen and its place above
    // the drawing.
    if (!m_selectionMark) {
        m_selectionMark = scene()->addPath(path, overlayPen());
        m_selectionMark->setZValue(OverlayZ);
    } else {
        m_selectionMark->setPath(path);
    }
}
