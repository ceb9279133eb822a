#pragma once

#include "storeengine.h"
#include "storeerror.h"
#include "transaction.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <memory>
#include <vector>

struct EngineStatements;

// The program's one connection to the graph store: an SQLite file (by default in the working
// directory) or a database on a PostgreSQL server (see StoreName), each run by its engine
// (StoreEngine), chosen once from the store's name.
//
// open() creates the file, or on a server the tables in an empty database, with the
// demonstration project when they are absent. An existing file or database that is not a valid
// store is never written to: open() reports it, and every later use tries to open it again and
// throws until it succeeds. A name that names no store is told by open() and by every use.
//
// Every statement runs through runStatement(), which keeps the promise of a transaction level
// that keeps what ran (OnError::KeepWhatRan): a failed statement undoes itself alone, on either
// engine.
class Database {
public:
    static constexpr auto DefaultFileName = "lumbrel.mdb";

    // The store the program names, setDefaultStore()'s or else DefaultFileName.
    Database();
    // The store `storeName` names: a file path or a server address.
    explicit Database(QString storeName);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when absent) and checks the store. Throws StoreError on failure.
    void open();
    bool isOpen() const { return m_open; }
    // The store's name as given.
    const QString& fileName() const { return m_fileName; }
    // The name as the user may be shown it (no password is ever part of it).
    QString shownName() const;

    // The store that Database() opens from now on, for the whole program.
    static void setDefaultStore(const QString& storeName);
    static QString defaultStore();

    // The engine of the store. Throws StoreError, with its reason, when the name names none.
    StoreEngine& engine() const;
    // The statements spelled for the store's engine. Throws StoreError as engine().
    const EngineStatements& statements() const;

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

    // Whether `sql` can be prepared: a server prepares only statements that read or change rows
    // (no settings, transactions or tables); the others run as they are, without bound values.
    bool canPrepare(const QString& sql) const;

    // A statement prepared once for binding and running many times by run(), its rows read
    // forward only. Throws StoreError.
    QSqlQuery prepared(const QString& sql);
    // Runs a statement of prepared() with positional bound values. Throws StoreError.
    void run(QSqlQuery& query, const QVariantList& values);

    // How runStatement() runs its query.
    enum class Run {
        Prepared,     // the query is prepared: its values are bound and it runs
        PrepareFirst, // the query is prepared from the text first
        AsText,       // the text runs as it is, without bound values
    };
    // The one path of every statement of the store: runs `query` as `how` says (`sql` its text
    // when it is prepared first or runs as text) with `values` bound by position. In a level that
    // keeps what ran, a failed statement is undone alone, what ran before it kept, on either
    // engine. Throws StoreError.
    void runStatement(QSqlQuery& query, Run how, const QString& sql, const QVariantList& values);

    // Creates a new store file with the tables and the demonstration project. Throws StoreError.
    static void create(const QString& fileName);

    // Transactions nest: the outermost one begins and ends a transaction of the engine, each one
    // inside it is a savepoint. Used by Transaction; answers the savepoint's name for an inner
    // one, an empty text for the outermost. `onError` is what the level does with its statements
    // when an error ends it.
    QString beginNested(OnError onError = OnError::UndoAll);
    // Ends the innermost open one, keeping (`keep`) or undoing its statements. Throws StoreError
    // when the engine refuses; the level is closed all the same, in the engine as in the count.
    // A level whose statements could not be undone leaves its enclosing transaction unable to
    // keep anything: the outermost one then ends undone, and says so.
    void endNested(bool keep);

    // Whether the statement that failed last was undone on its own and its transaction goes on,
    // so that its work may be run again in smaller steps: false when it was not run after a
    // savepoint, when it was cancelled, or when the connection broke.
    bool lastFailureUndone() const { return m_lastFailureUndone; }
    // Said by a caller that ran a failed statement under a savepoint of its own, which it undoes
    // alone: lastFailureUndone() then answers `undone`.
    void markFailureUndone(bool undone) { m_lastFailureUndone = undone; }

private:
    void close();
    // Around each statement that runStatement() runs (see StoreEngine::beforeStatement()).
    void beforeStatement();
    StoreError failedStatement(const QSqlError& error);
    // After a failed commit or rollback of the outermost transaction.
    void reconnectIfLost(const QSqlError& failure);

    QString m_fileName;
    std::unique_ptr<StoreEngine> m_engine;
    QString m_nameError; // why m_fileName names no usable store, empty when it does
    QString m_connectionName;
    QHash<QString, QSqlQuery> m_statements; // exec()'s statements, by their text
    bool m_open = false;
    int m_depth = 0;                        // transactions open on the connection
    bool m_undoFailed = false;              // an inner level's undo failed in the open transaction
    std::vector<TransactionLevel> m_levels; // per open level, innermost last
    bool m_lastFailureUndone = false;
};
