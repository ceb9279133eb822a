/*
 * Runs SQL over one named connection and nests its transactions: the outermost level is a real
 * transaction, each inner one a savepoint. The connection opens on first use, and exec() keeps its
 * statements prepared by their text until the connection is closed or replaced. run() and exec()
 * share runStatement(), which involves the engine before a statement and after a failure, so that
 * a failed statement can be undone without ending its level. m_depth and m_levels grow and shrink
 * together, so a successful beginNested() needs one matching endNested().
 */
#include "database.h"

#include "enginestatements.h"
#include "sqliteengine.h"
#include "storeerror.h"

#include <QAtomicInteger>
#include <QSqlError>
#include <QSqlQuery>
#include <utility>

namespace {

// Qt keeps connections in a table by name, so two Database objects must not share one. The counter
// is atomic because objects may be made on different threads; only uniqueness matters, so relaxed
// order is enough.
QString nextConnectionName() {
    static QAtomicInteger<int> counter;
    return QStringLiteral("lumbrel-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Used for the statements that open and close levels. It bypasses beforeStatement() and
// failedStatement(), which would otherwise act on the very level being changed.
void runStatementAlone(QSqlDatabase connection, const QString& sql) {
    QSqlQuery query(connection);
    if (!query.exec(sql))
        throw StoreError(query.lastError());
}

// The store the program names, set once at its start.
QString& defaultStoreName() {
    static QString name = QString::fromLatin1(Database::DefaultFileName);
    return name;
}

QString savepointName(int depth) {
    return QStringLiteral("lumbrel_%1").arg(depth);
}

} // namespace

Database::Database() : Database(defaultStore()) {}

Database::Database(QString storeName)
    : m_fileName(std::move(storeName)), m_connectionName(nextConnectionName()) {
    try {
        m_engine = StoreEngine::forName(m_fileName);
    } catch (const StoreError& error) {
        m_nameError = error.message(); // told by open(), which a constructor must not throw
    }
}

Database::~Database() {
    close();
}

// m_engine stays empty when the constructor could not read the store's name; the saved message is
// then thrown at each use that needs an engine.
StoreEngine& Database::engine() const {
    if (!m_engine)
        throw StoreError(m_nameError);
    return *m_engine;
}

const EngineStatements& Database::statements() const {
    return engine().statements();
}

void Database::close() {
    m_statements.clear(); // they belong to the connection
    if (QSqlDatabase::contains(m_connectionName)) {
        // Passing false keeps the look-up from opening the connection. The handle is a temporary
        // that ends with this statement, so it no longer refers to the connection when
        // removeDatabase() runs.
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
    SqliteEngine::create(fileName);
}

// Closing first lets a reopened store start without old statements or levels. If the engine fails
// to open, the second close() removes whatever connection it had registered under the name.
void Database::open() {
    close();
    StoreEngine& store = engine();
    try {
        store.open(m_connectionName);
    } catch (const StoreError&) {
        close();
        throw;
    }
    m_open = true;
}

QString Database::shownName() const {
    // Only a server's address can fail to be read; its words may hold a password.
    return m_engine ? m_engine->shownName() : QStringLiteral("postgresql://…");
}

void Database::setDefaultStore(const QString& storeName) {
    defaultStoreName() = storeName;
}

QString Database::defaultStore() {
    return defaultStoreName();
}

bool Database::isStoreFile(const QString& path) const {
    return m_engine && m_engine->isStoreFile(path);
}

QSqlDatabase Database::connection() {
    if (!m_open)
        open();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    try {
        // The engine is told whether a transaction is open, since a new connection cannot carry on
        // the old one's work. Statements prepared on a replaced connection are useless and are
        // dropped.
        if (m_engine->reopenIfLost(db, m_depth > 0))
            m_statements.clear();
    } catch (const StoreError&) {
        // Inside a transaction the levels stay counted, because their owners still have to call
        // endNested().
        if (m_depth == 0)
            close();
        throw;
    }
    return db;
}

bool Database::canPrepare(const QString& sql) const {
    return engine().canPrepare(sql);
}

QSqlQuery Database::prepared(const QString& sql) {
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    // A server runs the preparation as a statement of its own.
    beforeStatement();
    if (!query.prepare(sql))
        throw failedStatement(query.lastError());
    return query;
}

void Database::run(QSqlQuery& query, const QVariantList& values) {
    runStatement(query, Run::Prepared, QString(), values);
}

// Run::Prepared skips prepare() through the short circuit, and Run::PrepareFirst prepares and then
// binds. A failed prepare() leaves done false, so it is reported by the same path as a failed
// execution. Values are bound by position from 0 and are ignored for Run::AsText.
void Database::runStatement(QSqlQuery& query, Run how, const QString& sql,
                            const QVariantList& values) {
    beforeStatement();
    bool done = false;
    if (how == Run::AsText) {
        done = query.exec(sql);
    } else if (how == Run::Prepared || query.prepare(sql)) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        done = query.exec();
    }
    if (!done)
        throw failedStatement(query.lastError());
}

int Database::exec(const QString& sql, const QVariantList& values) {
    QSqlDatabase db = connection();
    // A statement with values takes the prepared path whatever canPrepare() would say, because
    // values can be bound only there.
    if (values.isEmpty() && !canPrepare(sql)) {
        // A server prepares only statements that read or change rows; the rest run as they are.
        QSqlQuery query(db);
        runStatement(query, Run::AsText, sql, {});
        return query.numRowsAffected();
    }
    auto found = m_statements.find(sql);
    Run how = Run::Prepared;
    if (found == m_statements.end()) {
        QSqlQuery query(db);
        query.setForwardOnly(true);
        found = m_statements.insert(sql, query);
        how = Run::PrepareFirst;
    }
    QSqlQuery& query = found.value();
    try {
        runStatement(query, how, sql, values);
    } catch (const StoreError&) {
        // Prepared anew the next time: its preparation may be what failed.
        if (how == Run::PrepareFirst)
            m_statements.erase(found);
        else
            query.finish();
        throw;
    }
    // Read before finish(), which ends the active result but leaves the query prepared for its
    // next use.
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

// At depth 0 this begins the transaction and returns an empty name; at depth 1 it sets savepoint
// lumbrel_1. The counts grow after the statement has succeeded, so a failed begin leaves no level
// to end.
QString Database::beginNested(OnError onError) {
    QSqlDatabase db = connection();
    const QString name = m_depth == 0 ? QString() : savepointName(m_depth);
    runStatementAlone(db, name.isEmpty() ? m_engine->beginTransaction()
                                         : QStringLiteral("SAVEPOINT ") + name);
    ++m_depth;
    m_levels.push_back({onError == OnError::KeepWhatRan});
    return name;
}

void Database::beforeStatement() {
    // The innermost level alone decides whether a statement needs preparing for its undo.
    if (m_levels.empty() || !m_levels.back().keepsWhatRan || m_engine->undoesFailedStatementAlone())
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    m_engine->beforeStatement(db, m_levels.back(), int(m_levels.size()));
}

StoreError Database::failedStatement(const QSqlError& error) {
    // Stays false outside a transaction and on an engine that undoes a failed statement by itself;
    // otherwise it takes the engine's answer, which callers use to decide whether they can go on.
    m_lastFailureUndone = false;
    if (!m_levels.empty() && !m_engine->undoesFailedStatementAlone()) {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        m_lastFailureUndone =
            m_engine->undoStatement(db, m_levels.back(), int(m_levels.size()), error);
    }
    return StoreError(error);
}

void Database::reconnectIfLost(const QSqlError& failure) {
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!m_engine->reconnectIfLost(db, failure))
        return;
    m_statements.clear();
    if (!db.isOpen())
        m_open = false; // the next use opens it again, or says why it cannot
}

void Database::endNested(bool keep) {
    if (m_depth == 0)
        return;
    // Lowered before anything can throw, so the level counts as closed even when ending it fails.
    // It also makes the name below match: the level begun at depth 1 ends as lumbrel_1.
    --m_depth;
    if (!m_levels.empty())
        m_levels.pop_back();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (m_depth == 0) {
        // A failed undo in an inner level turns even a requested commit into a rollback. The flag
        // is cleared here so that it does not reach the next transaction.
        const bool undoFailed = std::exchange(m_undoFailed, false);
        if (keep && !undoFailed) {
            if (const std::optional<QSqlError> failure = m_engine->commit(db)) {
                // Done before the throw, so that the next use does not meet a dead connection.
                reconnectIfLost(*failure);
                throw StoreError(*failure);
            }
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
            runStatementAlone(db, QStringLiteral("ROLLBACK TO ") + name);
        } catch (const StoreError&) {
            // The level stays open in the engine until it is released; its statements, which
            // should have been undone, must then not be kept by the enclosing transaction.
            QSqlQuery(db).exec(QStringLiteral("RELEASE ") + name);
            m_undoFailed = true;
            throw;
        }
    }
    // ROLLBACK TO undoes the work but leaves the savepoint in place, so both outcomes end with a
    // RELEASE.
    runStatementAlone(db, QStringLiteral("RELEASE ") + name);
}
