#pragma once

#include "storeengine.h"
#include "storename.h"

// A store in a database on a PostgreSQL server, through Qt's QPSQL driver and, for the statements
// that are watched while they run, the server's client library on the driver's connection.
class PostgresEngine final : public StoreEngine {
public:
    explicit PostgresEngine(StoreName name);

    // The version of the server's client library the program carries, as "15.18".
    static QString clientVersion();

    const EngineStatements& statements() const override;
    const WaveSql& waveSql() const override;
    std::unique_ptr<WaveStatements> waveStatements(Database& db, ProjectId dprid) const override;
    std::unique_ptr<FrontierReader> frontierReader(Database& db, ProjectId dprid) const override;
    QString shownName() const override { return m_name.shown(); }
    QString describe(Database& db) const override;

    void open(const QString& connectionName) override;
    bool reopenIfLost(QSqlDatabase& connection, bool inTransaction) const override;
    bool reconnectIfLost(QSqlDatabase& connection, const QSqlError& failure) const override;

    QString beginTransaction() const override;
    std::optional<QSqlError> commit(QSqlDatabase& connection) const override;

    bool canPrepare(const QString& sql) const override;
    bool undoesFailedStatementAlone() const override { return false; }
    void beforeStatement(QSqlDatabase& connection, TransactionLevel& level,
                         int depth) const override;
    bool undoStatement(QSqlDatabase& connection, TransactionLevel& level, int depth,
                       const QSqlError& error) const override;

    bool isStoreFile(const QString&) const override { return false; }
    void releaseReadPages(Database&) const override {}

    std::unique_ptr<StatementWatch> watch(Database& db, std::function<bool()> ask) const override;
    std::unique_ptr<SteppedStatement> stepped(Database& db, const QString& sql,
                                              const QList<int>& values) const override;
    GraphRows readGraphRows(Database& db, ProjectId dprid, LengthMode mode) const override;

private:
    // A server that does not answer is given up after this long.
    static constexpr int ConnectTimeoutSeconds = 10;

    StoreName m_name;
};
