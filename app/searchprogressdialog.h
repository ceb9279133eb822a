#pragma once

#include "drawingprogress.h"
#include "searchprogress.h"

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QString>
#include <functional>

// The progress window of long work, with its cancel button: a search (the connectivity check or
// the wave) or the drawing of a large project. It appears when the work has run for half a
// second, tells what it is doing, and keeps the program's windows painting while it runs.
class SearchProgressDialog final : public SearchProgress {
public:
    explicit SearchProgressDialog(QWidget* owner);

    bool reached(Phase phase, qint64 points) override;
    // The callback for TopologyDrawing::draw.
    DrawingProgress drawingCallback();

    // The window, for tests.
    QProgressDialog& dialog() { return m_dialog; }

private:
    // Lets the events through when it is time to, showing what `doing` says (asked only then) and,
    // with a total, how much of it is done; false once the user has cancelled.
    bool step(const std::function<QString()>& doing, qint64 done = -1, qint64 total = -1);

    QProgressDialog m_dialog;
    QElapsedTimer m_running;    // since the work began
    QElapsedTimer m_lastEvents; // since the events were last let through
};
