#include "sqliteengine.h"

#include "database.h"
#include "dataset.h"
#include "enginestatements.h"
#include "schema/migrations.h"
#include "sqliteresult.h"
#include "sqlitewave.h"
#include "storeerror.h"
#include "wavesql.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {

// A log larger than this is cut back when the command that wrote it commits.
constexpr qint64 LargeLogBytes = 16 * 1024 * 1024;
// Virtual machine steps between two questions of a watch: a fraction of a millisecond.
constexpr int WatchSteps = 20000;

QString creationConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("lumbrel-new-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs one setting; a setting the engine refuses ends the open with its reason.
QSqlQuery setting(QSqlDatabase& connection, const QString& statement, const QString& fileName) {
    QSqlQuery pragma(connection);
    if (!pragma.exec(statement))
        throw StoreError(QStringLiteral("无法设置数据库文件“%1”（%2）：%3")
                             .arg(fileName, statement, sqlErrorText(pragma.lastError())));
    return pragma;
}

// The engine's failure on `handle`, with its code, so that it is told as every other.
[[noreturn]] void failOn(sqlite3* handle) {
    throw StoreError(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)),
                               QSqlError::StatementError,
                               QString::number(sqlite3_extended_errcode(handle))));
}

// The statements of a store watched through the engine's progress callback, which it calls
// every few thousand steps of any statement of the connection.
class SqliteWatch final : public StatementWatch {
public:
    SqliteWatch(Database& db, std::function<bool()> ask)
        : m_db(db), m_ask(std::move(ask)), m_handle(SqliteEngine::handle(db)) {
        if (m_handle)
            sqlite3_progress_handler(m_handle, WatchSteps, &SqliteWatch::tick, this);
    }
    ~SqliteWatch() override {
        if (m_handle)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    SqliteWatch(const SqliteWatch&) = delete;
    SqliteWatch& operator=(const SqliteWatch&) = delete;

    bool asksWhileAnyStatementRuns() const override { return m_handle != nullptr; }
    std::optional<std::vector<QVariantList>> run(const QString& sql,
                                                 const QVariantList& values) override {
        // The statement always runs to its end: an interrupted write would undo the whole
        // transaction.
        return allRows(m_statement.run(m_db, sql, values));
    }
    bool askedDuringLastRun() const override { return false; }

private:
    static int tick(void* self) {
        static_cast<SqliteWatch*>(self)->m_ask();
        return 0; // the statement goes on
    }

    Database& m_db;
    std::function<bool()> m_ask;
    sqlite3* m_handle;
    PreparedStatement m_statement;
};

// A statement stepped through the engine's own interface on the store's connection.
class SqliteStepped final : public SteppedStatement {
public:
    SqliteStepped(sqlite3* handle, const QString& sql, const QList<int>& values)
        : m_handle(handle) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_handle, text.constData(), int(text.size()), &m_statement,
                               nullptr) != SQLITE_OK)
            failOn(m_handle);
        for (int i = 0; i < values.size(); ++i)
            if (sqlite3_bind_int(m_statement, i + 1, values[i]) != SQLITE_OK)
                failOn(m_handle);
    }
    ~SqliteStepped() override { sqlite3_finalize(m_statement); }
    SqliteStepped(const SqliteStepped&) = delete;
    SqliteStepped& operator=(const SqliteStepped&) = delete;

    bool next() override {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            failOn(m_handle);
        return false;
    }
    QByteArrayView bytes(int column) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(text, text ? sqlite3_column_bytes(m_statement, column) : 0);
    }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_statement, column); }

private:
    sqlite3* m_handle;
    sqlite3_stmt* m_statement = nullptr;
};

// The engine's connection beneath `db`, which must be there.
sqlite3* openHandle(Database& db) {
    sqlite3* engine = SqliteEngine::handle(db);
    if (!engine)
        throw StoreError(
            QStringLiteral("本程序的 SQLite 驱动没有给出它的连接，无法读取数据库文件。"));
    return engine;
}

} // namespace

SqliteEngine::SqliteEngine(QString fileName) : m_fileName(std::move(fileName)) {}

const EngineStatements& SqliteEngine::statements() const {
    return SqliteStatements;
}

const WaveSql& SqliteEngine::waveSql() const {
    return WaveSql::sqlite();
}

std::unique_ptr<WaveStatements> SqliteEngine::waveStatements(Database& db, ProjectId dprid) const {
    return std::make_unique<SqliteWave>(db, dprid);
}

std::unique_ptr<FrontierReader> SqliteEngine::frontierReader(Database& db, ProjectId dprid) const {
    return std::make_unique<SqliteFrontierReader>(db, dprid);
}

QString SqliteEngine::libraryVersion() {
    return QString::fromLatin1(sqlite3_libversion());
}

QString SqliteEngine::describe(Database&) const {
    return QStringLiteral("SQLite ") + libraryVersion();
}

sqlite3* SqliteEngine::handle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

void SqliteEngine::makeTables(QSqlDatabase& connection) {
    QSqlQuery query(connection);
    for (const QString& statement : newStoreStatements(SchemaEngine::Sqlite))
        if (!query.exec(statement))
            throw StoreError(sqlErrorText(query.lastError()));
}

void SqliteEngine::create(const QString& fileName) {
    const QString temporary = fileName + QStringLiteral(".new");
    QFile::remove(temporary);
    const QString name = creationConnectionName();
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(temporary);
        bool ok = connection.open() && connection.transaction();
        QString failure = ok ? QString() : sqlErrorText(connection.lastError());
        if (ok) {
            try {
                makeTables(connection);
            } catch (const StoreError& error) {
                failure = error.message();
                ok = false;
            }
            ok = ok && connection.commit();
            if (!ok && failure.isEmpty())
                failure = sqlErrorText(connection.lastError());
        }
        connection.close();
        if (!ok) {
            QSqlDatabase::removeDatabase(name);
            QFile::remove(temporary);
            throw StoreError(QStringLiteral("无法创建数据库文件“%1”：%2").arg(fileName, failure));
        }
    }
    QSqlDatabase::removeDatabase(name);
    // A log left beside a file that is gone would be replayed onto the new one.
    QFile::remove(fileName + QStringLiteral("-wal"));
    QFile::remove(fileName + QStringLiteral("-shm"));
    if (!QFile::rename(temporary, fileName)) {
        QFile::remove(temporary);
        throw StoreError(QStringLiteral("无法创建数据库文件“%1”。").arg(fileName));
    }
}

// Only a file known to be ours is changed. Write-ahead logging with normal synchronisation keeps
// thousands of small statements fast and lets another program read while this one writes (a
// power loss may take the last few commits back, never corrupt the file).
void SqliteEngine::tune(QSqlDatabase& connection) const {
    QSqlQuery journal = setting(connection, QStringLiteral("PRAGMA journal_mode=WAL"), m_fileName);
    const QString mode = journal.next() ? journal.value(0).toString().toLower() : QString();
    if (mode != QLatin1String("wal"))
        throw StoreError(QStringLiteral("数据库文件“%1”不能切换到预写日志（WAL）模式（现为“%2”）："
                                        "它可能是只读的，或在不支持共享内存的网络驱动器上。"
                                        "请把它放到本机上可以写入的文件夹中。")
                             .arg(m_fileName, mode));
    setting(connection, QStringLiteral("PRAGMA synchronous=NORMAL"), m_fileName);
    // A search commits thousands of small statements; checkpointing every 40 MB of log instead
    // of every 4 MB saves most of the flushes, and the log is cut back to that size afterwards.
    setting(connection, QStringLiteral("PRAGMA wal_autocheckpoint=10000"), m_fileName);
    setting(connection, QStringLiteral("PRAGMA journal_size_limit=41943040"), m_fileName);
    // Scratch trees of the search's unions stay in memory.
    setting(connection, QStringLiteral("PRAGMA temp_store=MEMORY"), m_fileName);
    // A search of tens of thousands of points walks its indexes again and again: with the
    // default 2 MB of pages it reads them back from the system on every iteration. 64 MB holds a
    // city's edges and their indexes; the pages are taken only as they are read. Mapping the
    // file into memory on top of it measured no faster, so it is left off.
    setting(connection, QStringLiteral("PRAGMA cache_size=-65536"), m_fileName);
}

void SqliteEngine::open(const QString& connectionName) {
    if (!QFileInfo::exists(m_fileName))
        create(m_fileName);
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    connection.setDatabaseName(m_fileName);
    // Another process's lock is waited for, not reported at once.
    connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
    if (!connection.open())
        throw StoreError(QStringLiteral("无法打开数据库文件“%1”：%2")
                             .arg(m_fileName, sqlErrorText(connection.lastError())));
    // The schema is checked and brought up to date before the journal is touched: a file that is
    // not ours, or is newer than the program, is left exactly as it was.
    migrateFileStore(connection, m_fileName);
    tune(connection);
}

bool SqliteEngine::reopenIfLost(QSqlDatabase&, bool) const {
    return false; // a file's connection does not break
}

bool SqliteEngine::reconnectIfLost(QSqlDatabase&, const QSqlError&) const {
    return false;
}

QString SqliteEngine::beginTransaction() const {
    return SqliteStatements.begin;
}

std::optional<QSqlError> SqliteEngine::commit(QSqlDatabase& connection) const {
    QSqlQuery commit(connection);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QSqlError failure = commit.lastError();
        QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
        return failure;
    }
    shrinkLog(connection);
    return std::nullopt;
}

// A large command (a search of a city) leaves its whole write in the log; once committed, the log
// is copied into the file and cut back, so the disk does not keep both. Another program reading
// at that moment is not waited for: the log is then cut back by a later commit.
void SqliteEngine::shrinkLog(QSqlDatabase& connection) const {
    if (QFileInfo(m_fileName + QStringLiteral("-wal")).size() <= LargeLogBytes)
        return;
    QSqlQuery pragma(connection);
    pragma.exec(QStringLiteral("PRAGMA busy_timeout=0"));
    pragma.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    pragma.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
}

bool SqliteEngine::canPrepare(const QString&) const {
    return true;
}

// The engine undoes a failed statement alone and the transaction goes on: no savepoint is needed.
void SqliteEngine::beforeStatement(QSqlDatabase&, TransactionLevel&, int) const {}

bool SqliteEngine::undoStatement(QSqlDatabase&, TransactionLevel&, int, const QSqlError&) const {
    return false;
}

bool SqliteEngine::isStoreFile(const QString& path) const {
    // A file's own path, links resolved; for one that does not exist yet, its folder's.
    const auto resolved = [](const QString& name) {
        const QFileInfo file(name);
        if (file.exists())
            return file.canonicalFilePath();
        const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
        return (folder.isEmpty() ? file.absolutePath() : folder) + QLatin1Char('/') +
               file.fileName();
    };
    const QString target = resolved(path);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (target == resolved(m_fileName + QLatin1String(suffix)))
            return true;
    return false;
}

void SqliteEngine::releaseReadPages(Database& db) const {
    db.exec(QStringLiteral("PRAGMA shrink_memory"));
}

std::unique_ptr<StatementWatch> SqliteEngine::watch(Database& db, std::function<bool()> ask) const {
    return std::make_unique<SqliteWatch>(db, std::move(ask));
}

std::unique_ptr<SteppedStatement> SqliteEngine::stepped(Database& db, const QString& sql,
                                                        const QList<int>& values) const {
    return std::make_unique<SqliteStepped>(openHandle(db), sql, values);
}

GraphRows SqliteEngine::readGraphRows(Database& db, ProjectId dprid, LengthMode mode) const {
    sqlite3* engine = openHandle(db);
    GraphRows rows;
    // In id order, by a scan of the table: the unary plus keeps the engine off the partial
    // indexes, whose rows would come back in another order, each fetched from the table and
    // then sorted, four times slower.
    SqliteStepped points(
        engine, QStringLiteral("select Pcode, Px, Py from points where +dprid=? order by id"),
        {dprid.value()});
    CodeIndex byCode(4096);
    while (points.next()) {
        const QByteArrayView code = points.bytes(0);
        // A code that comes again stands for its first point.
        byCode.add(code, int(rows.points.size()));
        rows.points.push_back(
            {QString::fromUtf8(code), int(points.integer(1)), int(points.integer(2))});
    }
    SqliteStepped edges(engine,
                        QStringLiteral("select Ecode, Pcode1, Pcode2, %1, oneway from edges"
                                       " where +dprid=? and Relation=TRUE and %1 is not null"
                                       " order by id")
                            .arg(lengthColumn(mode)),
                        {dprid.value()});
    while (edges.next()) {
        const int first = byCode.find(edges.bytes(1));
        const int second = byCode.find(edges.bytes(2));
        if (first < 0 || second < 0)
            continue;
        rows.edges.push_back(
            {first, second, edges.integer(3), edges.text(0), edges.integer(4) != 0});
    }
    return rows;
}
