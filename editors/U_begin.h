#pragma once

#include "picker.h"

// The start picker "选择起点": marks the point whose isbegin cell was clicked last as the start
// point.
class TF_begin : public TPicker {
    Q_OBJECT

public:
    TF_begin(Database& db, ProjectSource project, QWidget* parent = nullptr);
};
