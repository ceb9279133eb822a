#include "dockroom.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>

DockRoom::DockRoom(QWidget& window, QMainWindow& docks, QWidget& drawing)
    : QObject(&docks), m_window(window), m_docks(docks), m_drawing(drawing) {
    // The drawing's size changes whenever the docks' layout does, after the layout is done.
    m_drawing.installEventFilter(this);
    m_window.installEventFilter(this);
}

void DockRoom::adopt() {
    m_adopt = true;
    settleLater();
}

QSize DockRoom::room() const {
    return m_docks.size() - m_drawing.size();
}

bool DockRoom::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == &m_drawing && event->type() == QEvent::Resize) ||
        (watched == &m_window && event->type() == QEvent::Show))
        settleLater();
    return QObject::eventFilter(watched, event);
}

// Once the events pending are handled: the window's own resize reaches the drawing in steps.
void DockRoom::settleLater() {
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &DockRoom::settle, Qt::QueuedConnection);
}

void DockRoom::settle() {
    m_queued = false;
    const QSize now = room();
    if (!m_window.isVisible() || m_adopt) {
        // A hidden window's layout waits for it to show; what then stands was sized with it.
        m_adopt = !m_window.isVisible();
        m_room = now;
        m_granted = now;
        return;
    }
    const QSize change = now - m_room;
    m_room = now;
    if (change.isNull())
        return;
    if (m_window.isMaximized() || m_window.isFullScreen()) {
        m_granted = {};
        return;
    }
    // Growing: as much as the screen's free area allows. Shrinking: what was given, no more.
    const QScreen* screen = m_window.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const QRect frame = m_window.frameGeometry();
    const auto step = [](int asked, int given, int extent, int free) {
        return asked > 0 ? std::min(asked, std::max(0, free - extent)) : -std::min(-asked, given);
    };
    const int wider =
        step(change.width(), m_granted.width(), frame.width(),
             available.isValid() ? available.width() : frame.width() + change.width());
    const int taller =
        step(change.height(), m_granted.height(), frame.height(),
             available.isValid() ? available.height() : frame.height() + change.height());
    m_granted += QSize(wider, taller);
    if (wider == 0 && taller == 0)
        return;
    m_window.resize(m_window.size() + QSize(wider, taller));
    if (!available.isValid())
        return;
    // Kept on the screen: moved left or up by what passes its edge.
    QRect grown = frame.adjusted(0, 0, wider, taller);
    grown.moveRight(std::min(grown.right(), available.right()));
    grown.moveBottom(std::min(grown.bottom(), available.bottom()));
    if (grown.topLeft() != frame.topLeft())
        m_window.move(grown.topLeft());
}
