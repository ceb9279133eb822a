#pragma once

#include "searchprogress.h"

#include <QElapsedTimer>
#include <QProgressDialog>

// The progress window of a long search, with its cancel button. It appears when the connectivity
// check or the wave has run for half a second, tells the phase and the points reached, and keeps
// the program's windows painting while the search runs.
class SearchProgressDialog final : public SearchProgress {
public:
    explicit SearchProgressDialog(QWidget* owner);

    bool reached(Phase phase, qint64 points) override;

    // The window, for tests.
    QProgressDialog& dialog() { return m_dialog; }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_running;    // since the search began
    QElapsedTimer m_lastEvents; // since the events were last let through
};
