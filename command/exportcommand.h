#pragma once

#include "projectid.h"

#include <QString>

class CommandDialogs;
class Database;

// "导出…" once the file is chosen: project `project` written to `fileName` as GraphML, CSV (the
// points file and its edges file) or GeoJSON by its extension, whole or not at all, then told
// with its counts. Refuses the store's own files; an error ends it as an exception. Answers the
// message shown.
QString exportProjectFile(Database& db, CommandDialogs& dialogs, ProjectId project,
                          const QString& fileName);
