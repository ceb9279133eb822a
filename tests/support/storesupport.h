#pragma once

// What the tests of the store and of the commands need, none of it a widget: the working folder
// and store of a test, the run on a server, and triggers that make the store refuse a write.

#include <QDir>
#include <QString>
#include <QTemporaryDir>

// Whether this run's stores are on a PostgreSQL server: LUMBREL_TEST_ENGINE=postgresql, the
// server named by LUMBREL_TEST_PG (tools/pgserver.sh starts one). Without that address such a
// run ends at once with the code CTest counts as skipped.
bool testsOnServer();

// Skips a test of what only a store in a file has (its log, its locks, its file).
#define SKIP_ON_SERVER()                                                                           \
    do {                                                                                           \
        if (testsOnServer())                                                                       \
            QSKIP("only a store in a file has this");                                              \
    } while (false)

class Database;

// Makes the store refuse every `event` (INSERT, UPDATE, UPDATE OF column, DELETE) on rows of
// `table` for which `when` holds (a condition on NEW or OLD; empty: every row) with the error
// `message`, as a full disk or a lock would: a trigger, spelled for the store's engine. Answers
// its name, for allowInStore().
QString refuseInStore(Database& db, const QString& table, const QString& event,
                      const QString& message, const QString& when = {});
// Drops refuseInStore()'s trigger `name` on `table`.
void allowInStore(Database& db, const QString& table, const QString& name);
// Whether `shown` tells the store's error `raised`: the engine's words themselves from a file,
// inside the Chinese message about the server (which holds them in brackets) from a server.
bool tellsStoreError(const QString& shown, const QString& raised);

// Makes a fresh temporary folder the working directory for as long as it lives. On a server, also
// a fresh database, which Database() opens meanwhile, dropped afterwards.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The name of the store Database() opens: lumbrel.mdb here, or the fresh server database.
    QString store() const;

private:
    QString m_previous;
    QTemporaryDir m_dir;
    QString m_database; // the fresh server database, empty on SQLite
};
