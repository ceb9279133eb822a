#include "database.h"

#include "dataset.h"
#include "schema/migrations.h"
#include "sqlstate.h"
#include "storeerror.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <utility>

namespace {

QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("lumbrel-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Runs one setting; a setting the engine refuses ends the open with its reason.
QSqlQuery setting(QSqlDatabase& connection, const QString& statement, const QString& fileName) {
    QSqlQuery pragma(connection);
    if (!pragma.exec(statement))
        throw StoreError(QStringLiteral("无法设置数据库文件“%1”（%2）：%3")
                             .arg(fileName, statement, sqlErrorText(pragma.lastError())));
    return pragma;
}

// Only a file known to be ours is changed. Write-ahead logging with normal synchronisation keeps
// thousands of small statements fast and lets another program read while this one writes (a
// power loss may take the last few commits back, never corrupt the file).
void tune(QSqlDatabase& connection, const QString& fileName) {
    QSqlQuery journal = setting(connection, QStringLiteral("PRAGMA journal_mode=WAL"), fileName);
    const QString mode = journal.next() ? journal.value(0).toString().toLower() : QString();
    if (mode != QLatin1String("wal"))
        throw StoreError(QStringLiteral("数据库文件“%1”不能切换到预写日志（WAL）模式（现为“%2”）："
                                        "它可能是只读的，或在不支持共享内存的网络驱动器上。"
                                        "请把它放到本机上可以写入的文件夹中。")
                             .arg(fileName, mode));
    setting(connection, QStringLiteral("PRAGMA synchronous=NORMAL"), fileName);
    // A search commits thousands of small statements; checkpointing every 40 MB of log instead
    // of every 4 MB saves most of the flushes, and the log is cut back to that size afterwards.
    setting(connection, QStringLiteral("PRAGMA wal_autocheckpoint=10000"), fileName);
    setting(connection, QStringLiteral("PRAGMA journal_size_limit=41943040"), fileName);
    // Scratch trees of the search's unions stay in memory.
    setting(connection, QStringLiteral("PRAGMA temp_store=MEMORY"), fileName);
    // A search of tens of thousands of points walks its indexes again and again: with the
    // default 2 MB of pages it reads them back from the system on every iteration. 64 MB holds a
    // city's edges and their indexes; the pages are taken only as they are read. Mapping the
    // file into memory on top of it measured no faster, so it is left off.
    setting(connection, QStringLiteral("PRAGMA cache_size=-65536"), fileName);
}

void runStatement(QSqlDatabase connection, const QString& sql) {
    QSqlQuery query(connection);
    if (!query.exec(sql))
        throw StoreError(query.lastError());
}

// The store the program names, set once at its start.
QString& defaultStoreName() {
    static QString name = QString::fromLatin1(Database::DefaultFileName);
    return name;
}

// Whether a server can prepare `sql` (it prepares statements that read or change rows only).
bool serverPreparable(const QString& sql) {
    static const QRegularExpression rows(
        QStringLiteral("^\\s*(select|insert|update|delete|with|values)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return rows.match(sql).hasMatch();
}

QString savepointName(int depth) {
    return QStringLiteral("lumbrel_%1").arg(depth);
}

// The savepoint before each statement of the level `depth` that keeps what ran.
QString statementSavepointName(int depth) {
    return QStringLiteral("lumbrel_statement_%1").arg(depth);
}

} // namespace

Database::Database() : Database(defaultStore()) {}

Database::Database(QString storeName)
    : m_fileName(std::move(storeName)), m_connectionName(nextConnectionName()) {
    try {
        m_name = StoreName::parse(m_fileName);
    } catch (const StoreError& error) {
        m_nameError = error.message(); // told by open(), which a constructor must not throw
        m_name.server = true;
    }
}

Database::~Database() {
    close();
}

void Database::close() {
    m_statements.clear(); // they belong to the connection
    if (QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::database(m_connectionName, false).close();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_open = false;
    m_depth = 0;
    m_undoFailed = false;
    m_levels.clear();
    m_lastFailureUndone = false;
}

void Database::create(const QString& fileName) {
    const QString temporary = fileName + QStringLiteral(".new");
    QFile::remove(temporary);
    const QString name = nextConnectionName();
    {
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        connection.setDatabaseName(temporary);
        bool ok = connection.open() && connection.transaction();
        QString failure = ok ? QString() : sqlErrorText(connection.lastError());
        if (ok) {
            QSqlQuery query(connection);
            const QStringList statements = newStoreStatements(SchemaEngine::Sqlite);
            for (const QString& statement : statements) {
                if (!query.exec(statement)) {
                    failure = sqlErrorText(query.lastError());
                    ok = false;
                    break;
                }
            }
            query.finish();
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

void Database::open() {
    close();
    if (!m_nameError.isEmpty())
        throw StoreError(m_nameError);
    if (m_name.server)
        openServer();
    else
        openFile();
    m_open = true;
}

void Database::openFile() {
    if (!QFileInfo::exists(m_fileName))
        create(m_fileName);

    QString failure;
    {
        QSqlDatabase connection =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        connection.setDatabaseName(m_fileName);
        // Another process's lock is waited for, not reported at once.
        connection.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        if (!connection.open()) {
            failure = QStringLiteral("无法打开数据库文件“%1”：%2")
                          .arg(m_fileName, sqlErrorText(connection.lastError()));
        } else {
            try {
                migrateFileStore(connection, m_fileName);
                tune(connection, m_fileName);
            } catch (const StoreError& error) {
                failure = error.message();
            }
        }
    }
    if (!failure.isEmpty()) {
        close();
        throw StoreError(failure);
    }
}

void Database::openServer() {
    const QString shown = shownName();
    QString failure;
    {
        QSqlDatabase connection =
            QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
        if (!connection.isValid()) {
            failure = QStringLiteral("无法连接数据库“%1”：本程序缺少 PostgreSQL 的驱动（Qt 的 "
                                     "QPSQL，Debian 软件包 libqt6sql6-psql），请安装后重试。")
                          .arg(shown);
        } else {
            connection.setHostName(m_name.host);
            if (m_name.port > 0)
                connection.setPort(m_name.port);
            connection.setUserName(m_name.user);
            connection.setDatabaseName(m_name.database);
            // A row another program's transaction holds is waited for as long as a file's lock.
            connection.setConnectOptions(
                QStringLiteral("connect_timeout=%1;application_name=lumbrel;"
                               "options='-c lock_timeout=%2'")
                    .arg(ConnectTimeoutSeconds)
                    .arg(BusyTimeoutMs));
            if (!connection.open()) {
                failure = QStringLiteral("无法连接数据库“%1”：%2")
                              .arg(shown, sqlErrorText(connection.lastError()));
            } else {
                try {
                    migrateServerStore(connection, shown);
                } catch (const StoreError& error) {
                    failure = error.message();
                }
            }
        }
    }
    if (!failure.isEmpty()) {
        close();
        throw StoreError(failure);
    }
}

QString Database::shownName() const {
    return m_nameError.isEmpty() ? m_name.shown() : QStringLiteral("postgresql://…");
}

void Database::setDefaultStore(const QString& storeName) {
    defaultStoreName() = storeName;
}

QString Database::defaultStore() {
    return defaultStoreName();
}

bool Database::hasTable(const QString& table) {
    DataSet query(*this);
    query.open(spelled(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"),
                       QStringLiteral("select 1 from information_schema.tables"
                                      " where table_schema = current_schema() and table_name = ?")),
               {table});
    return !query.eof();
}

bool Database::isStoreFile(const QString& path) const {
    if (m_name.server)
        return false;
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

QSqlDatabase Database::connection() {
    if (!m_open)
        open();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (m_name.server && !db.isOpen()) {
        // The driver closed a connection that broke. Inside a transaction the rest of it must
        // not run on a new one (each statement would stand alone); between two it is opened anew.
        const QSqlError gone(QString(), QStringLiteral("no connection to the server"),
                             QSqlError::ConnectionError);
        if (m_depth > 0)
            throw StoreError(gone);
        m_statements.clear();
        if (!db.open()) {
            const QString failure = QStringLiteral("无法连接数据库“%1”：%2")
                                        .arg(shownName(), sqlErrorText(db.lastError()));
            close();
            throw StoreError(failure);
        }
    }
    return db;
}

bool Database::canPrepare(const QString& sql) const {
    return !m_name.server || serverPreparable(sql);
}

QSqlQuery Database::prepared(const QString& sql) {
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(query.lastError());
    return query;
}

void Database::run(QSqlQuery& query, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        throw StoreError(query.lastError());
}

int Database::exec(const QString& sql, const QVariantList& values) {
    QSqlDatabase db = connection();
    beforeStatement();
    if (values.isEmpty() && !canPrepare(sql)) {
        // A server prepares only statements that read or change rows; the rest run as they are.
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw failedStatement(query.lastError());
        return query.numRowsAffected();
    }
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.prepare(sql))
            throw failedStatement(query.lastError());
        found = m_statements.insert(sql, query);
    }
    QSqlQuery& query = found.value();
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    const bool done = query.exec();
    const int changed = done ? query.numRowsAffected() : 0;
    const QSqlError error = query.lastError();
    query.finish();
    if (!done)
        throw failedStatement(error);
    return changed;
}

QString Database::beginNested(OnError onError) {
    QSqlDatabase db = connection();
    // The outermost one takes the write lock at once (waiting for another program as any
    // statement does), so none of its statements can find its reads overtaken by another's write.
    const QString name = m_depth == 0 ? QString() : savepointName(m_depth);
    // On a server every command sees the store as committed when it began; a write that meets
    // another program's later committed change fails rather than overwriting it.
    runStatement(db, name.isEmpty()
                         ? spelled(QStringLiteral("BEGIN IMMEDIATE"),
                                   QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"))
                         : QStringLiteral("SAVEPOINT ") + name);
    ++m_depth;
    m_levels.push_back({onError == OnError::KeepWhatRan});
    return name;
}

void Database::beforeStatement() {
    if (!m_name.server || m_levels.empty() || !m_levels.back().keepsWhatRan)
        return;
    Level& level = m_levels.back();
    const StatementSavepoint before = std::exchange(level.savepoint, StatementSavepoint::Passed);
    if (before == StatementSavepoint::Clean)
        return; // nothing ran since it was taken
    const QString name = statementSavepointName(int(m_levels.size()));
    // One round trip: the savepoint of the statement before is released as this one is taken.
    // One that cannot be taken (the connection broke) leaves the statement to fail on its own.
    QSqlQuery savepoint(QSqlDatabase::database(m_connectionName, false));
    if (!savepoint.exec(before == StatementSavepoint::Passed
                            ? QStringLiteral("RELEASE SAVEPOINT %1; SAVEPOINT %1").arg(name)
                            : QStringLiteral("SAVEPOINT %1").arg(name)))
        level.savepoint = StatementSavepoint::None;
}

StoreError Database::failedStatement(const QSqlError& error) {
    m_lastFailureUndone = false;
    if (m_name.server && !m_levels.empty() &&
        m_levels.back().savepoint == StatementSavepoint::Passed) {
        Level& level = m_levels.back();
        QSqlQuery undo(QSqlDatabase::database(m_connectionName, false));
        if (undo.exec(QStringLiteral("ROLLBACK TO SAVEPOINT ") +
                      statementSavepointName(int(m_levels.size())))) {
            level.savepoint = StatementSavepoint::Clean;
            // A cancelled statement is not run again: its cancel stands.
            m_lastFailureUndone = error.nativeErrorCode() != SqlState::QueryCanceled;
        } else {
            level.savepoint = StatementSavepoint::None;
        }
    }
    return StoreError(error);
}

// A large command (a search of a city) leaves its whole write in the log; once committed, the log
// is copied into the file and cut back, so the disk does not keep both. Another program reading
// at that moment is not waited for: the log is then cut back by a later commit.
void Database::shrinkLog(QSqlDatabase& db) {
    if (QFileInfo(m_fileName + QStringLiteral("-wal")).size() <= LargeLogBytes)
        return;
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA busy_timeout=0"));
    pragma.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    pragma.exec(QStringLiteral("PRAGMA busy_timeout=%1").arg(BusyTimeoutMs));
}

// A server's connection that broke (the server restarted, or ended it) is opened anew once its
// transaction is over, so that the next command finds the store as the server holds it; the
// transaction itself was never committed.
void Database::reconnectIfLost(const QSqlError& failure) {
    if (!m_name.server || !serverConnectionLost(failure))
        return;
    m_statements.clear();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    if (!db.open())
        m_open = false; // the next use opens it again, or says why it cannot
}

void Database::endNested(bool keep) {
    if (m_depth == 0)
        return;
    --m_depth;
    if (!m_levels.empty())
        m_levels.pop_back();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (m_depth == 0) {
        const bool undoFailed = std::exchange(m_undoFailed, false);
        if (keep && !undoFailed) {
            if (m_name.server) {
                // The driver's commit also fails when the server ended the transaction undone
                // (after a failed statement), which a plain COMMIT reports as done.
                if (!db.commit()) {
                    const QSqlError failure = db.lastError();
                    QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                    reconnectIfLost(failure);
                    throw StoreError(failure);
                }
                return;
            }
            QSqlQuery commit(db);
            if (!commit.exec(QStringLiteral("COMMIT"))) {
                const QSqlError failure = commit.lastError();
                QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
                throw StoreError(failure);
            }
            shrinkLog(db);
            return;
        }
        QSqlQuery rollback(db);
        if (!rollback.exec(QStringLiteral("ROLLBACK"))) {
            const QSqlError failure = rollback.lastError();
            reconnectIfLost(failure);
            throw StoreError(failure);
        }
        if (keep)
            throw StoreError(QStringLiteral("有一部分修改无法撤销，为了不留下不完整的数据，"
                                            "这次操作的全部修改都已撤销。"));
        return;
    }
    const QString name = savepointName(m_depth);
    if (!keep) {
        try {
            runStatement(db, QStringLiteral("ROLLBACK TO ") + name);
        } catch (const StoreError&) {
            // The level stays open in the engine until it is released; its statements, which
            // should have been undone, must then not be kept by the enclosing transaction.
            QSqlQuery(db).exec(QStringLiteral("RELEASE ") + name);
            m_undoFailed = true;
            throw;
        }
    }
    runStatement(db, QStringLiteral("RELEASE ") + name);
}
