#pragma once

#include "editorwindow.h"
#include "graphedits.h"

class QAction;

// The edges editor "初始化边长信息": for each candidate edge of the current project its code and
// the names of its points (read-only), whether the pair is joined, its length, a note and its
// direction. The direction of the chosen rows is set by the grid's context menu or its keys:
// one-way from 质点1 to 质点2 (Ctrl+D), reversed (Ctrl+R), two-way (Ctrl+T); each is stored at
// once and taken back with the window's other changes.
class TF_E : public EditorWindow {
    Q_OBJECT

public:
    TF_E(Database& db, ProjectSource project, QWidget* parent = nullptr);

    // Gives the chosen rows (the current one when none is) that direction. A failure is shown,
    // having changed nothing.
    void setDirection(EdgeDirection direction);

    QAction* directionAction(EdgeDirection direction) const;

private:
    QAction* m_oneway = nullptr;
    QAction* m_reverse = nullptr;
    QAction* m_twoway = nullptr;
};
