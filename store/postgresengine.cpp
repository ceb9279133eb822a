#include "postgresengine.h"

#include "database.h"
#include "dataset.h"
#include "enginestatements.h"
#include "packedrows.h"
#include "postgreswave.h"
#include "schema/migrations.h"
#include "sqlstate.h"
#include "statementtext.h"
#include "storeerror.h"
#include "transaction.h"
#include "wavesql.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <deque>
#include <libpq-fe.h>
#include <poll.h>

namespace {

// How often a watched statement's caller is asked while the server works: often enough for a
// window to paint smoothly, rarely enough to cost nothing.
constexpr qint64 AskEveryMs = 10;
// Once the server has been asked to end the statement, how long one wait for its answer lasts.
constexpr int CancelWaitMs = 50;

// The savepoint before each statement of the level `depth` that keeps what ran.
QString statementSavepointName(int depth) {
    return QStringLiteral("lumbrel_statement_%1").arg(depth);
}

PGconn* serverHandle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// Whether the server connection beneath `db` is still there: after a failed statement, whether
// rolling back to a savepoint can leave the transaction going.
bool serverConnectionUp(Database& db) {
    PGconn* connection = serverHandle(db);
    return connection && PQstatus(connection) == CONNECTION_OK;
}

// A value as the server reads it from text; a null stays null.
std::optional<QByteArray> parameterText(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return QByteArray(value.toBool() ? "t" : "f");
    return value.toString().toUtf8();
}

// The failure of a statement, told as the driver tells its own: the server's words, and its
// condition as the code.
QSqlError serverError(const PGresult* result, PGconn* connection) {
    const char* words = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QStringLiteral("Unable to run the statement"),
                     QString::fromUtf8(words ? words : "").trimmed(), QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// What runOnServer() came to.
struct ServerRun {
    enum class Outcome {
        Done,      // the statement ran to its end; its rows are in `rows`
        Cancelled, // the server ended it before its end, as asked: it changed nothing
        NotSent,   // the connection was not free to take it: nothing ran
    };
    Outcome outcome = Outcome::NotSent;
    std::vector<QVariantList> rows; // each value as the server's text, a null as a null QVariant
    bool asked = false;             // whether `stillWanted` was asked while it ran
};

// Runs one statement on the server connection beneath `db`'s driver without waiting on it, so
// that the program goes on meanwhile: `sql` with `values` bound by position to its `?` marks.
// While the server works, `stillWanted` is asked every few milliseconds; once it answers false
// (or throws) the server is asked to end the statement, and is waited for until it has. A
// statement that fails, or is ended, inside a transaction leaves that transaction refusing every
// later statement until it is rolled back (to a savepoint): the caller sees to that.
//
// The connection is idle again when this returns or throws, so the driver goes on with it as
// before. Throws StoreError when the statement fails for another reason than the cancel.
ServerRun runOnServer(Database& db, const QString& sql, const QVariantList& values,
                      const std::function<bool()>& stillWanted) {
    ServerRun run;
    PGconn* connection = serverHandle(db);
    // A statement of the driver whose rows have not all been read still holds the connection.
    if (!connection || PQstatus(connection) != CONNECTION_OK ||
        PQtransactionStatus(connection) == PQTRANS_ACTIVE || PQisBusy(connection))
        return run;

    const QByteArray text = numberedParameters(sql);
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(values.size());
    std::vector<const char*> parameters;
    parameters.reserve(values.size());
    for (const QVariant& value : values) {
        texts.push_back(parameterText(value));
        parameters.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    if (!PQsendQueryParams(connection, text.constData(), int(parameters.size()), nullptr,
                           parameters.data(), nullptr, nullptr, 0))
        throw StoreError(serverError(nullptr, connection));

    // Every result is read, up to the end of the statement's, whatever happens meanwhile: the
    // driver expects the connection idle.
    const int socket = PQsocket(connection);
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    bool cancelSent = false;
    std::optional<QSqlError> failure;
    bool cancelled = false;
    for (;;) {
        if (!PQconsumeInput(connection)) {
            failure = serverError(nullptr, connection);
            // The connection broke: what the client library still holds ends at once.
            while (Result(PQgetResult(connection)))
                ;
            break;
        }
        bool ended = false;
        while (!PQisBusy(connection)) {
            Result result(PQgetResult(connection));
            if (!result) {
                ended = true;
                break;
            }
            switch (PQresultStatus(result.get())) {
            case PGRES_TUPLES_OK:
                for (int row = 0; row < PQntuples(result.get()); ++row) {
                    QVariantList rowValues;
                    for (int column = 0; column < PQnfields(result.get()); ++column)
                        rowValues.push_back(PQgetisnull(result.get(), row, column)
                                                ? QVariant()
                                                : QVariant(QString::fromUtf8(
                                                      PQgetvalue(result.get(), row, column))));
                    run.rows.push_back(std::move(rowValues));
                }
                break;
            case PGRES_COMMAND_OK:
                break;
            default: {
                const QSqlError error = serverError(result.get(), connection);
                if (cancelSent && error.nativeErrorCode() == SqlState::QueryCanceled)
                    cancelled = true;
                else if (!failure)
                    failure = error;
            }
            }
        }
        if (ended)
            break;
        if (!cancelSent && sinceAsked.elapsed() >= AskEveryMs) {
            run.asked = true;
            bool wanted = false;
            try {
                wanted = stillWanted();
            } catch (...) {
            }
            sinceAsked.restart();
            if (!wanted) {
                // The request goes to the server on a connection of its own; the statement then
                // ends with the server's "canceled" error, unless it had ended already.
                if (PGcancel* cancel = PQgetCancel(connection)) {
                    char words[256];
                    PQcancel(cancel, words, sizeof words);
                    PQfreeCancel(cancel);
                }
                cancelSent = true;
            }
        }
        pollfd wait{socket, POLLIN, 0};
        const qint64 untilAsked = AskEveryMs - sinceAsked.elapsed();
        poll(&wait, 1, cancelSent ? CancelWaitMs : int(std::max<qint64>(untilAsked, 1)));
    }
    if (failure)
        throw StoreError(*failure);
    if (cancelled) {
        run.rows.clear();
        run.outcome = ServerRun::Outcome::Cancelled;
    } else {
        run.outcome = ServerRun::Outcome::Done;
    }
    return run;
}

// The statements given to run() watched: each runs without the program waiting on it, and a no
// ends the server's statement at once, undoing that statement alone (what ran before it in the
// transaction stays, and the transaction goes on). Other statements are not watched.
class PostgresWatch final : public StatementWatch {
public:
    PostgresWatch(Database& db, std::function<bool()> ask) : m_db(db), m_ask(std::move(ask)) {}

    bool asksWhileAnyStatementRuns() const override { return false; }
    bool askedDuringLastRun() const override { return m_asked; }

    std::optional<std::vector<QVariantList>> run(const QString& sql,
                                                 const QVariantList& values) override {
        m_asked = false;
        // A savepoint of its own, so that the statement the server ends leaves the transaction
        // going.
        Transaction statement(m_db, OnError::UndoAll);
        ServerRun run;
        try {
            run = runOnServer(m_db, sql, values, m_ask);
        } catch (const StoreError&) {
            // The statement failed (a cancel is no failure here): undone alone as the savepoint
            // rolls back, its work may be run again in smaller steps, as after any failed
            // statement of a command that keeps what ran.
            m_db.markFailureUndone(serverConnectionUp(m_db));
            throw;
        }
        switch (run.outcome) {
        case ServerRun::Outcome::NotSent: {
            // Run as any statement, in one piece; the caller is asked once it has ended.
            std::vector<QVariantList> rows = allRows(m_statement.run(m_db, sql, values));
            statement.commit();
            return rows;
        }
        case ServerRun::Outcome::Cancelled:
            m_asked = true;
            return std::nullopt; // the savepoint is rolled back as the scope ends
        case ServerRun::Outcome::Done:
            break;
        }
        statement.commit();
        m_asked = run.asked;
        return std::move(run.rows);
    }

private:
    Database& m_db;
    std::function<bool()> m_ask;
    PreparedStatement m_statement; // run()'s statement when the connection was not free
    bool m_asked = false;
};

// A statement's rows through the driver, read forward only.
class PostgresStepped final : public SteppedStatement {
public:
    PostgresStepped(Database& db, const QString& sql, const QList<int>& values)
        : m_query(db.prepared(sql)) {
        QVariantList bound;
        for (const int value : values)
            bound << value;
        db.run(m_query, bound);
    }
    bool next() override {
        m_texts.clear();
        if (m_query.next())
            return true;
        if (m_query.lastError().isValid())
            throw StoreError(m_query.lastError());
        return false;
    }
    QByteArrayView bytes(int column) const override {
        return m_texts.emplace_back(m_query.value(column).toString().toUtf8());
    }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }

private:
    QSqlQuery m_query;
    mutable std::deque<QByteArray> m_texts; // the row's texts handed out, until the next row
};

} // namespace

PostgresEngine::PostgresEngine(StoreName name) : m_name(std::move(name)) {}

const EngineStatements& PostgresEngine::statements() const {
    return PostgresStatements;
}

const WaveSql& PostgresEngine::waveSql() const {
    return WaveSql::postgres();
}

std::unique_ptr<WaveStatements> PostgresEngine::waveStatements(Database& db,
                                                               ProjectId dprid) const {
    return std::make_unique<PostgresWave>(db, dprid);
}

std::unique_ptr<FrontierReader> PostgresEngine::frontierReader(Database& db,
                                                               ProjectId dprid) const {
    return std::make_unique<PostgresFrontierReader>(db, dprid);
}

QString PostgresEngine::clientVersion() {
    // Since version 10 the number is major * 10000 + minor.
    const int version = PQlibVersion();
    return QStringLiteral("%1.%2").arg(version / 10000).arg(version % 10000);
}

QString PostgresEngine::describe(Database& db) const {
    DataSet query(db);
    query.open(QStringLiteral("select current_setting('server_version') as version"));
    // "15.18 (Debian 15.18-0+deb12u1)": the number alone.
    return QStringLiteral("PostgreSQL ") +
           query.text(QStringLiteral("version")).section(QLatin1Char(' '), 0, 0);
}

void PostgresEngine::open(const QString& connectionName) {
    const QString shown = shownName();
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (!connection.isValid())
        throw StoreError(QStringLiteral("无法连接数据库“%1”：本程序缺少 PostgreSQL 的驱动（Qt 的 "
                                        "QPSQL，Debian 软件包 libqt6sql6-psql），请安装后重试。")
                             .arg(shown));
    connection.setHostName(m_name.host);
    if (m_name.port > 0)
        connection.setPort(m_name.port);
    connection.setUserName(m_name.user);
    connection.setDatabaseName(m_name.database);
    // A row another program's transaction holds is waited for as long as a file's lock.
    connection.setConnectOptions(QStringLiteral("connect_timeout=%1;application_name=lumbrel;"
                                                "options='-c lock_timeout=%2'")
                                     .arg(ConnectTimeoutSeconds)
                                     .arg(BusyTimeoutMs));
    if (!connection.open())
        throw StoreError(QStringLiteral("无法连接数据库“%1”：%2")
                             .arg(shown, sqlErrorText(connection.lastError())));
    migrateServerStore(connection, shown);
}

bool PostgresEngine::reopenIfLost(QSqlDatabase& connection, bool inTransaction) const {
    if (connection.isOpen())
        return false;
    // The driver closed a connection that broke. Inside a transaction the rest of it must not run
    // on a new one (each statement would stand alone); between two it is opened anew.
    if (inTransaction)
        throw StoreError(QSqlError(QString(), QStringLiteral("no connection to the server"),
                                   QSqlError::ConnectionError));
    if (!connection.open())
        throw StoreError(QStringLiteral("无法连接数据库“%1”：%2")
                             .arg(shownName(), sqlErrorText(connection.lastError())));
    return true;
}

// A server's connection that broke (the server restarted, or ended it) is opened anew once its
// transaction is over, so that the next command finds the store as the server holds it; the
// transaction itself was never committed.
bool PostgresEngine::reconnectIfLost(QSqlDatabase& connection, const QSqlError& failure) const {
    if (!serverConnectionLost(failure))
        return false;
    connection.close();
    connection.open(); // when it cannot, the next use says why
    return true;
}

QString PostgresEngine::beginTransaction() const {
    return PostgresStatements.begin;
}

std::optional<QSqlError> PostgresEngine::commit(QSqlDatabase& connection) const {
    // The driver's commit also fails when the server ended the transaction undone (after a
    // failed statement), which a plain COMMIT reports as done.
    if (connection.commit())
        return std::nullopt;
    const QSqlError failure = connection.lastError();
    QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
    return failure;
}

// A server prepares only statements that read or change rows (no settings, transactions or
// tables).
bool PostgresEngine::canPrepare(const QString& sql) const {
    static const QRegularExpression rows(
        QStringLiteral("^\\s*(select|insert|update|delete|with|values)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return rows.match(sql).hasMatch();
}

// A failed statement on a server ends its whole transaction. So that a level that keeps what ran
// keeps the statements before the failed one, each statement of it runs after a savepoint of its
// own, taken once the statement before has run, in the same round trip that releases that one's.
void PostgresEngine::beforeStatement(QSqlDatabase& connection, TransactionLevel& level,
                                     int depth) const {
    if (!level.keepsWhatRan)
        return;
    using Savepoint = TransactionLevel::Savepoint;
    const Savepoint before = std::exchange(level.savepoint, Savepoint::Passed);
    if (before == Savepoint::Clean)
        return; // nothing ran since it was taken
    const QString name = statementSavepointName(depth);
    // One that cannot be taken (the connection broke) leaves the statement to fail on its own.
    QSqlQuery savepoint(connection);
    if (!savepoint.exec(before == Savepoint::Passed
                            ? QStringLiteral("RELEASE SAVEPOINT %1; SAVEPOINT %1").arg(name)
                            : QStringLiteral("SAVEPOINT %1").arg(name)))
        level.savepoint = Savepoint::None;
}

bool PostgresEngine::undoStatement(QSqlDatabase& connection, TransactionLevel& level, int depth,
                                   const QSqlError& error) const {
    using Savepoint = TransactionLevel::Savepoint;
    if (level.savepoint != Savepoint::Passed)
        return false;
    QSqlQuery undo(connection);
    if (!undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") + statementSavepointName(depth))) {
        level.savepoint = Savepoint::None;
        return false;
    }
    level.savepoint = Savepoint::Clean;
    // A cancelled statement is not run again: its cancel stands.
    return error.nativeErrorCode() != SqlState::QueryCanceled;
}

std::unique_ptr<StatementWatch> PostgresEngine::watch(Database& db,
                                                      std::function<bool()> ask) const {
    return std::make_unique<PostgresWatch>(db, std::move(ask));
}

std::unique_ptr<SteppedStatement> PostgresEngine::stepped(Database& db, const QString& sql,
                                                          const QList<int>& values) const {
    return std::make_unique<PostgresStepped>(db, sql, values);
}

// Both tables in one statement, each packed into one text (see PackedRows) in id order. Through
// the driver every value of every row would otherwise be fetched, converted and handed over on
// its own, which costs the client several times what the server spends on the whole read. NULL
// codes read empty and NULL coordinates 0, as row by row.
GraphRows PostgresEngine::readGraphRows(Database& db, ProjectId dprid, LengthMode mode) const {
    QSqlQuery query = db.prepared(
        QStringLiteral(
            "select (select string_agg(coalesce(Px,0) || ',' || coalesce(Py,0) || ','"
            " || length(coalesce(Pcode,'')) || ':' || coalesce(Pcode,''), '' order by id)"
            " from points where dprid=?),"
            " (select string_agg(oneway || ',' || %1 || ',' || length(coalesce(Pcode1,'')) || ','"
            " || length(coalesce(Pcode2,'')) || ',' || length(coalesce(Ecode,'')) || ':'"
            " || coalesce(Pcode1,'') || coalesce(Pcode2,'') || coalesce(Ecode,''), '' order by id)"
            " from edges where dprid=? and Relation=TRUE and %1 is not null)")
            .arg(lengthColumn(mode)));
    db.run(query, {dprid.value(), dprid.value()});
    if (!query.next())
        throw StoreError(query.lastError());
    PackedRows points(query.value(0).toString().toUtf8());
    PackedRows edges(query.value(1).toString().toUtf8());
    query.finish();

    GraphRows rows;
    std::vector<QByteArrayView> codes; // point index -> code, inside `points`
    while (!points.atEnd()) {
        const int x = int(points.number());
        const int y = int(points.number());
        const QByteArrayView code = points.text(points.number());
        codes.push_back(code);
        rows.points.push_back({QString::fromUtf8(code), x, y});
    }
    // A code that comes again stands for its first point.
    CodeIndex byCode(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        byCode.add(codes[i], int(i));
    while (!edges.atEnd()) {
        const bool oneway = edges.number() != 0;
        const qint64 length = edges.number();
        const qint64 size1 = edges.number();
        const qint64 size2 = edges.number();
        const qint64 sizeE = edges.number();
        const int first = byCode.find(edges.text(size1));
        const int second = byCode.find(edges.text(size2));
        const QByteArrayView ecode = edges.text(sizeE);
        if (first >= 0 && second >= 0)
            rows.edges.push_back({first, second, length, QString::fromUtf8(ecode), oneway});
    }
    return rows;
}
