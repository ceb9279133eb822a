#pragma once

#include "editorwindow.h"

// The points editor "初始化质点信息": code (read-only), name, note and the two coordinates of each
// point of the current project.
class TF_P : public EditorWindow {
    Q_OBJECT

public:
    TF_P(Database& db, ProjectSource project, QWidget* parent = nullptr);
};
