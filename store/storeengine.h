#pragma once

#include "graphread.h"
#include "lengthmode.h"
#include "projectid.h"

#include <QByteArrayView>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;
class FrontierReader;
class WaveStatements;
struct EngineStatements;
struct WaveSql;
struct StoreName;

// The state of one open transaction level, innermost last in Database: whether it keeps what ran
// when an error ends it, and the state of the savepoint that an engine may take before each of its
// statements (see StoreEngine::beforeStatement()).
struct TransactionLevel {
    enum class Savepoint : char { None, Clean, Passed };
    bool keepsWhatRan = false;
    Savepoint savepoint = Savepoint::None;
};

// The statements of one store read with a watch on them (see StatementProgress): made by the
// engine, which alone knows how a running statement can be asked about and ended.
class StatementWatch {
public:
    virtual ~StatementWatch() = default;
    // Whether the caller is asked while any statement of the store runs (not only run()'s).
    virtual bool asksWhileAnyStatementRuns() const = 0;
    // Runs `sql` with `values` bound by position and answers its rows; nothing when the engine
    // ended it at the caller's request. Throws StoreError.
    virtual std::optional<std::vector<QVariantList>> run(const QString& sql,
                                                         const QVariantList& values) = 0;
    // Whether the caller was asked while the last run() went on.
    virtual bool askedDuringLastRun() const = 0;
};

// A statement's rows stepped one at a time, each column read as UTF-8 bytes or a number, without
// a QVariant per value: for reads of whole graphs.
class SteppedStatement {
public:
    virtual ~SteppedStatement() = default;
    // Moves to the next row; false after the last. Throws StoreError.
    virtual bool next() = 0;
    // The column's text as UTF-8, valid until the next step; NULL reads empty.
    virtual QByteArrayView bytes(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    QString text(int column) const { return QString::fromUtf8(bytes(column)); }
};

// One engine of the store, chosen once when the store's name is read: SqliteEngine for a file,
// PostgresEngine for a database on a server. It owns what differs between them: opening (and
// creating) the store, the connection's settings, how transactions begin and end and how a failed
// statement is undone alone, the watched statements, the bulk reads of a graph, and the texts of
// the statements spelled differently (EngineStatements). Database holds it and runs every
// statement; nothing above the store asks which engine it runs on.
class StoreEngine {
public:
    virtual ~StoreEngine() = default;
    StoreEngine(const StoreEngine&) = delete;
    StoreEngine& operator=(const StoreEngine&) = delete;

    // The engine for `name`. Throws StoreError (in Chinese) for a name that names no usable store.
    static std::unique_ptr<StoreEngine> forName(const QString& name);

    // The statements spelled for this engine.
    virtual const EngineStatements& statements() const = 0;
    // The wave's and the connectivity check's statements spelled for this engine.
    virtual const WaveSql& waveSql() const = 0;
    // The wave's statements on project `dprid`, as this engine runs them.
    virtual std::unique_ptr<WaveStatements> waveStatements(Database& db, ProjectId dprid) const = 0;
    // The step-through's reader of the frontier on project `dprid`. Throws StoreError.
    virtual std::unique_ptr<FrontierReader> frontierReader(Database& db, ProjectId dprid) const = 0;
    // The store's name as the user may be shown it.
    virtual QString shownName() const = 0;
    // The engine's name with its version, as "SQLite 3.40.1". Throws StoreError.
    virtual QString describe(Database& db) const = 0;

    // Opens the connection `connectionName` on the store, making the store (file, or tables in an
    // empty database) when absent, and checks it. Throws StoreError with the reason; the caller
    // closes the connection then.
    virtual void open(const QString& connectionName) = 0;
    // Called for every use of the open connection: a connection the engine lost is opened anew,
    // outside a transaction (`inTransaction` false), or refused. Answers whether it was opened
    // anew (the connection's prepared statements are gone). Throws StoreError.
    virtual bool reopenIfLost(QSqlDatabase& connection, bool inTransaction) const = 0;
    // After a failed commit or rollback: answers whether the connection was lost and has been
    // opened anew (or closed, when it could not be).
    virtual bool reconnectIfLost(QSqlDatabase& connection, const QSqlError& failure) const = 0;

    // The statement that begins an outermost transaction.
    virtual QString beginTransaction() const = 0;
    // Commits the open outermost transaction; on failure rolls it back and answers the failure.
    virtual std::optional<QSqlError> commit(QSqlDatabase& connection) const = 0;

    // Whether `sql` can be prepared with bound values; the others run as they are.
    virtual bool canPrepare(const QString& sql) const = 0;
    // Whether a failed statement is undone alone, its transaction going on, without the help of
    // beforeStatement() and undoStatement(), which are then not called.
    virtual bool undoesFailedStatementAlone() const = 0;
    // Around each statement of `level` (the innermost open, at `depth`): an engine whose failed
    // statement ends its whole transaction takes a savepoint before it in a level that keeps what
    // ran, and goes back to it when it fails. undoStatement() answers whether the failed statement
    // was undone alone, its transaction going on.
    virtual void beforeStatement(QSqlDatabase& connection, TransactionLevel& level,
                                 int depth) const = 0;
    virtual bool undoStatement(QSqlDatabase& connection, TransactionLevel& level, int depth,
                               const QSqlError& error) const = 0;

    // Whether `path` names the store's file or one of the engine's files beside it.
    virtual bool isStoreFile(const QString& path) const = 0;
    // Gives the memory of pages read back to the system.
    virtual void releaseReadPages(Database& db) const = 0;

    // Watches the statements of `db` while the returned object lives, calling `ask` (which
    // answers whether the statement is still wanted) as the engine can.
    virtual std::unique_ptr<StatementWatch> watch(Database& db,
                                                  std::function<bool()> ask) const = 0;
    // `sql` with the integers `values` bound by position, its rows stepped. Throws StoreError.
    virtual std::unique_ptr<SteppedStatement> stepped(Database& db, const QString& sql,
                                                      const QList<int>& values) const = 0;
    // readGraphRows() as the engine reads it fastest.
    virtual GraphRows readGraphRows(Database& db, ProjectId dprid, LengthMode mode) const = 0;

protected:
    StoreEngine() = default;

    // Another program's lock (a file's, or a server's rows) is waited for this long before a
    // statement fails.
    static constexpr int BusyTimeoutMs = 5000;
};
