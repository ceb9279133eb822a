/*
 * Runs the project commands by asking through the dialogs and then acting on the store. Creating
 * and renaming share one name loop, askName, and write only after it has answered with a checked
 * name. Copying asks nothing, while deleting asks for a confirmation first. A cancelled question
 * comes back as an empty optional or false, with nothing written.
 */
#include "projectcommands.h"

#include "commanddialogs.h"
#include "commanderror.h"
#include "projectcatalog.h"
#include "projectrows.h"

ProjectCommands::ProjectCommands(Database& db, CommandDialogs& dialogs)
    : m_db(db), m_dialogs(dialogs) {}

std::optional<QString> ProjectCommands::askName(const QString& caption, const QString& prompt,
                                                QString offered) {
    // A name refused is told and offered again as typed, until one is taken or the user cancels.
    while (true) {
        const std::optional<QString> typed = m_dialogs.inputText(caption, prompt, offered);
        if (!typed)
            return std::nullopt;
        try {
            // Only a refusal by this check is asked again; a CommandError thrown later by
            // createProject or renameProject ends the command instead.
            return checkedProjectName(*typed);
        } catch (const CommandError& error) {
            m_dialogs.message(error.message());
            offered = *typed;
        }
    }
}

std::optional<ProjectId> ProjectCommands::create() {
    const std::optional<QString> name = askName(
        QStringLiteral("新建项目"), QStringLiteral("新项目的名称："), QStringLiteral("新项目"));
    if (!name)
        return std::nullopt;
    return createProject(m_db, *name);
}

std::optional<ProjectId> ProjectCommands::choose(ProjectId current) {
    const std::optional<ProjectId> chosen = m_dialogs.chooseProject(listProjects(m_db), current);
    // Picking the project that is already current counts as no choice, so the caller has nothing
    // to open.
    if (!chosen || *chosen == current)
        return std::nullopt;
    return chosen;
}

bool ProjectCommands::rename(ProjectId project) {
    const std::optional<QString> name = askName(
        QStringLiteral("重命名项目"), QStringLiteral("项目的新名称："), projectName(m_db, project));
    if (!name)
        return false;
    renameProject(m_db, project, *name);
    return true;
}

ProjectId ProjectCommands::copy(ProjectId project) {
    const QString name = fittedProjectName(projectName(m_db, project), QStringLiteral(" 副本"));
    return copyProject(m_db, project, name);
}

bool ProjectCommands::remove(ProjectId project) {
    // Tested before the question, so the user is not asked to confirm a deletion that is then
    // refused.
    if (isBuiltInProject(project)) {
        deleteProject(m_db, project); // refused, with the reason
        return false;
    }
    const ProjectCounts counts = countProject(m_db, project);
    if (!m_dialogs.confirm(QStringLiteral("删除项目“%1”和它的 %2 个质点、%3 条边？"
                                          "\n删除后不能撤销。")
                               .arg(projectName(m_db, project))
                               .arg(counts.points)
                               .arg(counts.connectedEdges)))
        return false;
    deleteProject(m_db, project);
    return true;
}
