/*
 * Keeps recent imports and last-used folders in the application's settings. Nothing is cached:
 * each call reads or writes QSettings directly, so a change is seen by the next call.
 */
#include "filehistory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString RecentKey = QStringLiteral("files/recentImports");

QString folderKey(FileHistory::Folder kind) {
    return kind == FileHistory::Folder::Import ? QStringLiteral("files/importFolder")
                                               : QStringLiteral("files/exportFolder");
}

} // namespace

namespace FileHistory {

QStringList recentImports() {
    QStringList files = QSettings().value(RecentKey).toStringList();
    // Empty entries are dropped before the cut, so they take no place in the list.
    files.removeAll(QString());
    return files.mid(0, MaxRecentImports);
}

void addRecentImport(const QString& fileName) {
    const QString path = QFileInfo(fileName).absoluteFilePath();
    QStringList files = recentImports();
    // Removing the path first moves a known file instead of listing it twice: adding c to a, b, c
    // gives c, a, b.
    files.removeAll(path);
    files.prepend(path);
    QSettings().setValue(RecentKey, files.mid(0, MaxRecentImports));
}

void removeRecentImport(const QString& fileName) {
    QStringList files = recentImports();
    // Entries are stored as absolute paths, so the name must be made absolute to match.
    files.removeAll(QFileInfo(fileName).absoluteFilePath());
    QSettings().setValue(RecentKey, files);
}

void clearRecentImports() {
    QSettings().remove(RecentKey);
}

QString lastFolder(Folder kind) {
    const QString folder = QSettings().value(folderKey(kind)).toString();
    // The check is made at each read, since the folder may have vanished after it was stored.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    return QDir::currentPath();
}

void rememberFolder(Folder kind, const QString& fileName) {
    QSettings().setValue(folderKey(kind), QFileInfo(fileName).absolutePath());
}

} // namespace FileHistory
