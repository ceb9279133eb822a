#pragma once

#include <QString>
#include <QStringList>

// What the program remembers between runs of the files it used (in the settings): the files last
// imported, newest first, and the folders the import and the export dialogs last chose in.
namespace FileHistory {

inline constexpr int MaxRecentImports = 8;

// The files last imported, newest first, at most MaxRecentImports.
QStringList recentImports();
// Puts `fileName` (made absolute) first among the recent imports.
void addRecentImport(const QString& fileName);
void removeRecentImport(const QString& fileName);
void clearRecentImports();

enum class Folder { Import, Export };

// The folder the dialog of `kind` last chose a file in; the working folder at first, or when that
// folder is gone.
QString lastFolder(Folder kind);
// Keeps the folder of `fileName` as the one the dialog of `kind` chose in.
void rememberFolder(Folder kind, const QString& fileName);

} // namespace FileHistory
