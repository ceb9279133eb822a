#pragma once

#include "storeengine.h"

struct sqlite3;

// A store in an SQLite file, through Qt's QSQLITE driver and, where the driver costs too much or
// cannot reach (watching a statement, stepping a graph's rows), the engine's own interface on the
// driver's connection.
class SqliteEngine final : public StoreEngine {
public:
    explicit SqliteEngine(QString fileName);

    // Makes a new store file `fileName` with the tables and the demonstration project, whole or
    // not at all. Throws StoreError.
    static void create(const QString& fileName);
    // The version of the SQLite library the program carries, as "3.40.1".
    static QString libraryVersion();
    // The engine's connection beneath `db`'s driver; null when it runs on another engine.
    static sqlite3* handle(Database& db);

    const EngineStatements& statements() const override;
    const WaveSql& waveSql() const override;
    std::unique_ptr<WaveStatements> waveStatements(Database& db, ProjectId dprid) const override;
    std::unique_ptr<FrontierReader> frontierReader(Database& db, ProjectId dprid) const override;
    QString shownName() const override { return m_fileName; }
    QString describe(Database& db) const override;

    void open(const QString& connectionName) override;
    bool reopenIfLost(QSqlDatabase& connection, bool inTransaction) const override;
    bool reconnectIfLost(QSqlDatabase& connection, const QSqlError& failure) const override;

    QString beginTransaction() const override;
    std::optional<QSqlError> commit(QSqlDatabase& connection) const override;

    bool canPrepare(const QString& sql) const override;
    bool undoesFailedStatementAlone() const override { return true; }
    void beforeStatement(QSqlDatabase& connection, TransactionLevel& level,
                         int depth) const override;
    bool undoStatement(QSqlDatabase& connection, TransactionLevel& level, int depth,
                       const QSqlError& error) const override;

    bool isStoreFile(const QString& path) const override;
    void releaseReadPages(Database& db) const override;

    std::unique_ptr<StatementWatch> watch(Database& db, std::function<bool()> ask) const override;
    std::unique_ptr<SteppedStatement> stepped(Database& db, const QString& sql,
                                              const QList<int>& values) const override;
    GraphRows readGraphRows(Database& db, ProjectId dprid, LengthMode mode) const override;

private:
    // The tables of a new store, with the demonstration project, on `connection`.
    static void makeTables(QSqlDatabase& connection);
    // The connection's settings, once the file is known to be a store.
    void tune(QSqlDatabase& connection) const;
    // Cuts a large log back once its command has committed.
    void shrinkLog(QSqlDatabase& connection) const;

    QString m_fileName;
};
