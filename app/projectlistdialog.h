#pragma once

#include "projectcatalog.h"

#include <QDialog>
#include <vector>

class QTableWidget;

// The list of the store's projects (name, points, edges, date made) to open one of: a double
// click or 打开 opens the chosen row.
class ProjectListDialog final : public QDialog {
    Q_OBJECT

public:
    ProjectListDialog(const std::vector<ProjectInfo>& projects, ProjectId current,
                      QWidget* parent = nullptr);

    // The project of the chosen row.
    ProjectId chosen() const;

private:
    std::vector<ProjectInfo> m_projects;
    QTableWidget* m_table = nullptr;
};
