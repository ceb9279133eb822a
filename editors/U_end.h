#pragma once

#include "picker.h"

// The end picker "选择终点": marks the point whose isend cell was clicked last as the end point.
class TF_end : public TPicker {
    Q_OBJECT

public:
    TF_end(Database& db, ProjectSource project, QWidget* parent = nullptr);
};
