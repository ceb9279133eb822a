/*
 * Shows the canvas's state in four labels of the status bar. watch() stores the view and the
 * drawing and installs this object as an event filter; from then on mouse moves update the pointer
 * field, while paints, button releases and key releases lead to refresh(), which reads the zoom
 * and the selection afresh. The project field changes only through showProject().
 */
#include "windowstatusbar.h"

#include "canvaseditor.h"
#include "drawingitems.h"
#include "lineitem.h"
#include "projectrows.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <cmath>

namespace {

QLabel* addField(QStatusBar& bar, const char* name, int minimumWidth) {
    auto* label = new QLabel(&bar);
    label->setObjectName(QString::fromLatin1(name));
    label->setMinimumWidth(minimumWidth);
    // Permanent widgets stand at the right end of the bar, in the order they are added.
    bar.addPermanentWidget(label);
    return label;
}

// A label's text changed only when it differs: each change lays the bar out and repaints it, and
// the zoom is read at every paint of the canvas.
void putText(QLabel* label, const QString& text) {
    if (label->text() != text)
        label->setText(text);
}

} // namespace

WindowStatusBar::WindowStatusBar(QWidget* parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("StatusBar1"));
    setSizeGripEnabled(false);
    m_selection = addField(*this, "StatusSelection", 120);
    m_project = addField(*this, "StatusProject", 200);
    m_pointer = addField(*this, "StatusPointer", 110);
    m_zoom = addField(*this, "StatusZoom", 70);
    // The selection is on the left, the figures on the right.
    removeWidget(m_selection);
    addWidget(m_selection, 1);
    // removeWidget hid the label, and adding it again does not show it.
    m_selection->show();
    m_zoom->setText(QStringLiteral("缩放 100%"));
}

void WindowStatusBar::watch(TopologyView& view, const TopologyDrawing& drawing) {
    m_view = &view;
    m_drawing = &drawing;
    // Without tracking, moves arrive only while a mouse button is held.
    view.viewport()->setMouseTracking(true);
    // The viewport receives the mouse and paint events, the view the keys; hence both are
    // filtered.
    view.viewport()->installEventFilter(this);
    view.installEventFilter(this);
    refresh();
}

void WindowStatusBar::showProject(const QString& name, const ProjectCounts& counts) {
    m_project->setText(QStringLiteral("%1：%2 个质点，%3 条边")
                           .arg(name)
                           .arg(counts.points)
                           .arg(counts.connectedEdges));
}

void WindowStatusBar::refresh() {
    if (!m_view)
        return;
    // A zoom of 1.256 gives 125.6, which is shown as 126%.
    putText(m_zoom, QStringLiteral("缩放 %1%").arg(std::lround(m_view->zoom() * 100)));
    const QString& name = m_view->selection();
    // With nothing selected, or a name that is neither a point nor a line, the field is cleared.
    const DrawnItem* item = name.isEmpty() ? nullptr : m_drawing->findItem(name);
    if (drawn_cast<PointItem>(item))
        putText(m_selection, QStringLiteral("选中质点 %1").arg(name));
    else if (drawn_cast<LineItem>(item))
        putText(m_selection, QStringLiteral("选中边 %1").arg(name));
    else
        putText(m_selection, {});
}

QString WindowStatusBar::zoomText() const {
    return m_zoom->text();
}
QString WindowStatusBar::pointerText() const {
    return m_pointer->text();
}
QString WindowStatusBar::projectText() const {
    return m_project->text();
}
QString WindowStatusBar::selectionText() const {
    return m_selection->text();
}

bool WindowStatusBar::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        // The view is filtered too, but mapToScene expects positions in the viewport's
        // coordinates.
        if (m_view && watched == m_view->viewport()) {
            const QPoint at = CanvasEditor::pixelAt(
                m_view->mapToScene(static_cast<QMouseEvent*>(event)->position().toPoint()));
            putText(m_pointer, QStringLiteral("x %1, y %2").arg(at.x()).arg(at.y()));
        }
        break;
    case QEvent::Leave:
        if (m_view && watched == m_view->viewport())
            putText(m_pointer, {});
        break;
    case QEvent::Paint:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
        refresh();
        break;
    default:
        break;
    }
    // The base filter returns false, so the canvas still handles the event itself.
    return QStatusBar::eventFilter(watched, event);
}
