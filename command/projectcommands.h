#pragma once

#include "projectid.h"

#include <QString>
#include <optional>

class CommandDialogs;
class Database;

// The menu "项目" without the window: each command asks what it needs and answers the project the
// caller opens next, if any. A name is asked again, as typed, after its refusal is told; the user
// and demonstration projects are neither renamed nor deleted (CommandError with the reason).
class ProjectCommands {
public:
    ProjectCommands(Database& db, CommandDialogs& dialogs);

    // "新建项目…": an empty project of the name asked; nothing when the user cancels.
    std::optional<ProjectId> create();
    // "打开项目…": another project than `current` chosen from the list; nothing otherwise.
    std::optional<ProjectId> choose(ProjectId current);
    // "重命名…": true when `project` took the name asked.
    bool rename(ProjectId project);
    // "复制为新项目": the copy of `project`, named after it.
    ProjectId copy(ProjectId project);
    // "删除项目…": true when `project` was deleted after the confirmation naming what goes.
    bool remove(ProjectId project);

private:
    std::optional<QString> askName(const QString& caption, const QString& prompt, QString offered);

    Database& m_db;
    CommandDialogs& m_dialogs;
};
