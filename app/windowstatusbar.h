#pragma once

#include <QStatusBar>

class QLabel;
class TopologyDrawing;
class TopologyView;
struct ProjectCounts;

// The main window's status bar: the zoom, the pointer's place on the canvas in pixels, the open
// project with its counts, and what is selected on the drawing.
class WindowStatusBar final : public QStatusBar {
    Q_OBJECT

public:
    explicit WindowStatusBar(QWidget* parent);

    // Follows the canvas: its zoom after each paint, the pointer as it moves, the selection after
    // each click or key.
    void watch(TopologyView& view, const TopologyDrawing& drawing);
    void showProject(const QString& name, const ProjectCounts& counts);
    // Reads the zoom and the selection from the canvas watched.
    void refresh();

    QString zoomText() const;
    QString pointerText() const;
    QString projectText() const;
    QString selectionText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* m_zoom = nullptr;
    QLabel* m_pointer = nullptr;
    QLabel* m_project = nullptr;
    QLabel* m_selection = nullptr;
    TopologyView* m_view = nullptr;
    const TopologyDrawing* m_drawing = nullptr;
};
