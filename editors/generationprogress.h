#pragma once

#include "generation.h"

#include <QProgressDialog>

// The progress window of a long generation, with its cancel button. It appears only when the
// generation takes a while, and keeps the program's windows painting while it runs.
class GenerationProgressDialog {
public:
    GenerationProgressDialog(QWidget* owner, const QString& label);

    // The callback for generatePoints / generateCandidateEdges.
    CountedProgress callback();
    // Names the step that runs now.
    void setLabel(const QString& label) { m_dialog.setLabelText(label); }

private:
    QProgressDialog m_dialog;
};
