#pragma once

#include <QGraphicsView>
#include <QHash>
#include <QPointF>
#include <QString>

class CanvasEditor;
class QGraphicsLineItem;
class QGraphicsPathItem;

// The canvas: shows the drawing and turns the mouse and keyboard into edits of the graph.
//
// Ctrl + wheel and Ctrl + +/- zoom around the pointer, Ctrl + 0 fits the whole graph, Ctrl + 1
// shows it at 100 %; each project keeps its own zoom while another is shown; dragging
// the empty canvas, or dragging with the middle button anywhere, pans. A double click on an empty
// place adds a point; dragging a point moves it; Shift + drag from one point to another connects
// them; a click selects a point or line, and Delete removes the point or disconnects the line;
// the right button opens the menu of a point or line. Hints and hit tests reach a few screen
// pixels around the pointer at every zoom.
//
// While the drawing holds nothing, the canvas says in grey how to begin. That text is the view's
// own: it is no element of the drawing, has no name, is never hit and never exported.
class TopologyView final : public QGraphicsView {
    Q_OBJECT

public:
    static constexpr qreal ZoomStep = 1.25;
    static constexpr qreal MinZoom = 0.01;
    static constexpr qreal MaxZoom = 40;
    // How far from the pointer, in screen pixels, a point or line is still hit.
    static constexpr int Reach = 4;
    // The room around the drawing that fitGraph leaves, in screen pixels.
    static constexpr int FitMargin = 16;

    TopologyView(QGraphicsScene* scene, CanvasEditor& editor, QWidget* parent = nullptr);
    ~TopologyView() override;

    qreal zoom() const;
    // Zooms by `factor`, keeping the scene point under `viewportPos` where it is.
    void zoomBy(qreal factor, const QPointF& viewportPos);
    // Fits every point of the graph into the canvas; back to 100 % when there is none.
    void fitGraph();
    // Back to 100 %, the drawing at its own size.
    void actualSize();
    // Keeps the zoom and the place shown for `project`, which is about to be left.
    void keepPlace(int project);
    // Shows the drawing of `project` at the zoom and place kept for it; at 100 % from the top
    // left when none is kept.
    void restorePlace(int project);
    // Forgets what was kept for `project` (deleted).
    void forgetPlace(int project);

    // The name of the point or line selected, empty when none is.
    const QString& selection() const { return m_selection; }
    void select(const QString& name);
    // Forgets the selection and any gesture, as after the drawing was made anew.
    void drawingReset();

    // The code of the point, or line, under a viewport position; empty when none is there.
    QString pointAt(const QPoint& viewportPos) const;
    QString lineAt(const QPoint& viewportPos) const;

    // Zooms by `factor` around the pointer when it is over the canvas, else around the middle.
    void zoomAtKeyboard(qreal factor);
    // Deletes the selected point (after a confirmation) or disconnects the selected line.
    void deleteSelection();

    // What the empty canvas says; empty while the drawing holds anything.
    QString emptyHint() const;

protected:
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawForeground(QPainter* painter, const QRectF& rect) override;

private:
    enum class Gesture { None, Pan, MovePoint, Connect };

    QRectF reachAround(const QPoint& viewportPos) const;
    void updateSelectionMark();
    void endGesture();

    CanvasEditor& m_editor;
    QString m_selection;

    // The zoom and the scene point at the canvas's middle of each project left.
    struct Place {
        qreal zoom = 1;
        QPointF middle;
    };
    QHash<int, Place> m_places;

    Gesture m_gesture = Gesture::None;
    QPoint m_pressPos;    // viewport position of the press
    QPoint m_lastPos;     // last viewport position of a pan
    QString m_dragCode;   // the point dragged or connected from
    QPointF m_grabOffset; // from the pointer to the dragged point's centre, in the scene
    bool m_moved = false; // the pointer left the press position far enough to count as a drag

    QGraphicsLineItem* m_rubberBand = nullptr; // from the point to the pointer while connecting
    QGraphicsPathItem* m_selectionMark = nullptr;
    bool m_hintPainted = false; // the empty canvas's text was last painted
};
