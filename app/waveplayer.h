#pragma once

#include "waverecord.h"

#include <QDockWidget>
#include <QGraphicsScene>
#include <QPointer>

class QLabel;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QTableWidget;
class QTimer;
class TForm1;
class TopologyDrawing;
class WaveOverlay;

// The player of a recorded wave search, docked under the canvas: start, a step back and forward,
// play at a chosen number of iterations a second, a slider over every iteration, the iteration's
// number and clock, and beside them the statement each stage ran in that iteration with the rows
// it changed. The drawing shows the state of the iteration through an overlay painted over it;
// closing the player (or a refresh of the drawing) takes the overlay away and deletes the player.
class WavePlayer final : public QDockWidget {
    Q_OBJECT

public:
    WavePlayer(WaveRecord record, TopologyDrawing& drawing, QWidget* parent = nullptr);
    ~WavePlayer() override;

    // Shows iteration `k` (kept within the record).
    void showIteration(int k);
    int iteration() const;
    const WaveRecord& record() const { return m_record; }
    const WaveOverlay& overlay() const { return *m_overlay; }

private:
    void buildControls();
    void togglePlay();

    WaveRecord m_record;
    TopologyDrawing& m_drawing;
    WaveOverlay* m_overlay = nullptr; // in the drawing's scene while the player lives
    QPointer<QGraphicsScene> m_scene; // which deletes the overlay when it goes first
    QSlider* m_slider = nullptr;
    QLabel* m_info = nullptr;
    QPushButton* m_play = nullptr;
    QSpinBox* m_speed = nullptr;
    QTableWidget* m_stages = nullptr;
    QTimer* m_timer = nullptr;
};

// Adds "单步演示" to `menu`: the wave search for the current start and end, with the search
// command's checks and messages, recorded, then the player.
void addWavePlayerMenu(TForm1& window, QMenu* menu);
