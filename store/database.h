#pragma once

#include "transaction.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The program's one connection to the graph store, an SQLite file in the working directory.
//
// open() creates the file with its tables and the demonstration project when it is absent.
// An existing file that is not a valid store is never written to: open() reports it, and every
// later use tries to open it again and throws until it succeeds.
class Database {
public:
    static constexpr auto DefaultFileName = "lumbrel.mdb";

    explicit Database(QString fileName = QString::fromLatin1(DefaultFileName));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when absent) and checks the store. Throws StoreError on failure.
    void open();
    bool isOpen() const { return m_open; }
    const QString& fileName() const { return m_fileName; }

    // Whether `path` names the store's file or one of the engine's files beside it (its log, its
    // shared memory). The program must never open, write or replace these on its own: the engine
    // guards them with record locks, which the system drops for the whole program as soon as any
    // other handle on them is closed.
    bool isStoreFile(const QString& path) const;

    // The open connection; tries to open first when it is not. Throws StoreError.
    QSqlDatabase connection();

    // Runs one statement that returns no rows, with positional bound values, and answers how many
    // rows it inserted, changed or deleted. Each text is prepared once per connection. Throws
    // StoreError.
    int exec(const QString& sql, const QVariantList& values = {});

    // A statement prepared once for binding and running many times, its rows read forward only.
    // Throws StoreError.
    QSqlQuery prepared(const QString& sql);
    // Runs a prepared statement with positional bound values. Throws StoreError.
    static void run(QSqlQuery& query, const QVariantList& values);

    // Creates a new store file with the tables and the demonstration project. Throws StoreError.
    static void create(const QString& fileName);

    // Transactions nest: the outermost one begins and ends a transaction of the engine, each one
    // inside it is a savepoint. Used by Transaction; answers the savepoint's name for an inner
    // one, an empty text for the outermost.
    QString beginNested();
    // Ends the innermost open one, keeping (`keep`) or undoing its statements. Throws StoreError
    // when the engine refuses; the level is closed all the same, in the engine as in the count.
    // A level whose statements could not be undone leaves its enclosing transaction unable to
    // keep anything: the outermost one then ends undone, and says so.
    void endNested(bool keep);

private:
    // Another program's lock is waited for this long before a statement fails.
    static constexpr int BusyTimeoutMs = 5000;
    // A log larger than this is cut back when the command that wrote it commits.
    static constexpr qint64 LargeLogBytes = 16 * 1024 * 1024;

    void close();
    void shrinkLog(QSqlDatabase& db);

    QString m_fileName;
    QString m_connectionName;
    QHash<QString, QSqlQuery> m_statements; // exec()'s statements, by their text
    bool m_open = false;
    int m_depth = 0;           // transactions open on the connection
    bool m_undoFailed = false; // an inner level's undo failed in the open transaction
};
