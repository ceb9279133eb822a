/*
 * Gives benchmarks a temporary working folder, a large user project to copy, and the process's
 * memory figures. The project is generated on first request and kept in a temporary folder held by
 * a static pointer, so later copies cost only file copying. Qt's test mode is switched on at
 * start-up, before a benchmark can touch the settings.
 */
#include "benchsupport.h"

#include "benchgraph.h"
#include "database.h"
#include "generation.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <memory>

namespace {
// Imports through the window keep recent files and folders in the settings: never the user's.
void useTestSettings() {
    QStandardPaths::setTestModeEnabled(true);
}
} // namespace
Q_CONSTRUCTOR_FUNCTION(useTestSettings)

WorkDir::WorkDir() : m_previous(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
}

// Leaves the folder before m_dir, destroyed after this body, deletes it.
WorkDir::~WorkDir() {
    QDir::setCurrent(m_previous);
}

QString largeProjectTemplate() {
    static std::unique_ptr<QTemporaryDir> dir;
    if (!dir) {
        auto made = std::make_unique<QTemporaryDir>();
        const QString file = made->filePath(QStringLiteral("lumbrel.mdb"));
        {
            Database db(file);
            db.open();
            generatePoints(db, LargePoints);
            generateCandidateEdges(db);
            connectCandidates(db, makeRandomGraph(LargePoints, LargeConnected, 11));
        } // closing the last connection folds the write-ahead log into the file
        // Kept only once the store is complete, so an exception while generating leaves `dir`
        // empty and the next call starts again.
        dir = std::move(made);
    }
    return dir->filePath(QStringLiteral("lumbrel.mdb"));
}

void copyLargeProject(const QString& storeFile) {
    const QString source = largeProjectTemplate();
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        if (!QFile::exists(source + suffix))
            continue;
        // QFile::copy refuses to overwrite, so an earlier copy has to go first.
        QFile::remove(storeFile + suffix);
        if (!QFile::copy(source + suffix, storeFile + suffix))
            throw StoreError(QStringLiteral("cannot copy the store to %1").arg(storeFile));
    }
}

namespace {

qint64 statusKiB(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmRSS:   1234 kB" loses its prefix and padding, and its first field gives
    // 1234.
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

qint64 peakResidentKiB() {
    return statusKiB("VmHWM");
}

qint64 residentKiB() {
    return statusKiB("VmRSS");
}
