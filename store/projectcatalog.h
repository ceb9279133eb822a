#pragma once

#include "projectid.h"
#include "projectrows.h"

#include <QString>
#include <optional>
#include <vector>

class Database;

// The projects of the store: the user project (1) and the demonstration project (2), which every
// store holds, and any number of projects made here (3, 4, ...). The names and creation times of
// the latter are kept in a table of our own (`projects`). Each command is one transaction.

struct ProjectInfo {
    ProjectId id{0};
    QString name;
    ProjectCounts counts;
    QString created; // ISO 8601, local time; empty for the two built-in projects
};

// The longest name a project takes, in characters (Unicode code points): it fits in the window's
// title and in the messages that name the project.
inline constexpr int ProjectNameLength = 100;

// `name` as a project is named: without the spaces around it. Throws CommandError, saying why,
// for an empty name or one longer than ProjectNameLength.
QString checkedProjectName(const QString& name);

// `name` (a file's, say) made a project's name: without the spaces around it, cut so that with
// `suffix` after it (" 副本", say) it holds ProjectNameLength characters at most.
QString fittedProjectName(const QString& name, const QString& suffix = {});

// Whether `dprid` is one of the two projects every store holds.
constexpr bool isBuiltInProject(ProjectId dprid) {
    return dprid == ProjectId::User || dprid == ProjectId::Demonstration;
}

// Every project, built-in ones first, then in the order they were made. Throws StoreError.
std::vector<ProjectInfo> listProjects(Database& db);

// The name of project `dprid`; empty when there is no such project. Throws StoreError.
QString projectName(Database& db, ProjectId dprid);

// Makes an empty project named `name` under the next free id (3 or more). Throws CommandError for
// a name that checkedProjectName refuses, StoreError.
ProjectId createProject(Database& db, const QString& name);

// Makes a project named `name` holding `rows` (see replaceProject). Returns nullopt, having made
// nothing, when `progress` cancels. Throws CommandError for an empty name, StoreError.
std::optional<ProjectId> createProjectFrom(Database& db, const QString& name,
                                           const ProjectRows& rows,
                                           const CountedProgress& progress = {});

// Gives project `dprid` the name `name`. Throws CommandError for a built-in project, a name
// refused or a project that does not exist; StoreError.
void renameProject(Database& db, ProjectId dprid, const QString& name);

// Makes a new project named `name` with every point and edge of `from` (flags, lengths, search
// marks and length factor included). Throws CommandError for a name refused, StoreError.
ProjectId copyProject(Database& db, ProjectId from, const QString& name);

// Removes project `dprid` with its points and edges; answers how many went. Throws CommandError for
// a built-in project, StoreError.
ProjectCounts deleteProject(Database& db, ProjectId dprid);
