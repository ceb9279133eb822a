#pragma once

#include "editorwindow.h"

// The edges editor "初始化边长信息": for each candidate edge of the current project its code and
// the names of its points (read-only), whether the pair is joined, its length and a note.
class TF_E : public EditorWindow {
    Q_OBJECT

public:
    TF_E(Database& db, ProjectSource project, QWidget* parent = nullptr);
};
