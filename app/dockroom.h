#pragma once

#include <QObject>
#include <QSize>

class QMainWindow;
class QWidget;

// The room that the docks around the drawing take is added to the main window rather than taken
// from the drawing: a dock opened beside the drawing grows the window by its width, one under it
// by its height, within the screen's free area (the window moves to stay on it); a dock closed,
// floated or moved gives back what it was given. A window that is maximized or full screen keeps
// its size, and its drawing gives the room.
class DockRoom final : public QObject {
    Q_OBJECT

public:
    // `docks` holds the docks around `drawing`, its central widget, inside `window`.
    DockRoom(QWidget& window, QMainWindow& docks, QWidget& drawing);

    // The docks' room as it stands counts as given, the window's size as it is: after the size
    // and the docks were put back together.
    void adopt();
    // What the docks take from the area they share with the drawing now.
    QSize room() const;
    // What the window was grown by for the docks open now.
    QSize granted() const { return m_granted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settleLater();
    void settle();

    QWidget& m_window;
    QMainWindow& m_docks;
    QWidget& m_drawing;
    QSize m_room;
    QSize m_granted;
    bool m_adopt = true; // the next settle takes the room as given
    bool m_queued = false;
};
