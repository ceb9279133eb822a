#include "commandtransaction.h"

#include "database.h"
#include "storeerror.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// How many command transactions are open on each connection of this thread.
QHash<QString, int>& depths() {
    thread_local QHash<QString, int> open;
    return open;
}

void run(const QSqlDatabase& connection, const QString& sql) {
    QSqlQuery query(connection);
    if (!query.exec(sql))
        throw StoreError(sqlErrorText(query.lastError()));
}

} // namespace

CommandTransaction::CommandTransaction(Database& db) : m_connection(db.connection()) {
    int& depth = depths()[m_connection.connectionName()];
    m_outermost = depth == 0;
    if (m_outermost) {
        // Taking the write lock first means no statement of the command can find the snapshot
        // it read overtaken by another process's write.
        QSqlQuery begin(m_connection);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            const QString code = begin.lastError().nativeErrorCode();
            if (code == QLatin1String("5") || code == QLatin1String("6")) // busy, locked
                throw StoreError(sqlErrorText(begin.lastError()));
            // A transaction of another kind is open: this one becomes a part of it.
            m_outermost = false;
        }
    }
    if (!m_outermost)
        run(m_connection, QStringLiteral("SAVEPOINT lumbrel_command"));
    ++depth;
}

CommandTransaction::~CommandTransaction() {
    if (m_done)
        return;
    try {
        end();
    } catch (const StoreError&) {
        // The error that left the command is the one shown; nothing may stay open.
        QSqlQuery query(m_connection);
        if (m_outermost) {
            query.exec(QStringLiteral("ROLLBACK"));
        } else if (query.exec(QStringLiteral("ROLLBACK TO lumbrel_command"))) {
            query.exec(QStringLiteral("RELEASE lumbrel_command"));
        }
    }
}

void CommandTransaction::commit() {
    try {
        end();
    } catch (const StoreError&) {
        if (m_outermost)
            QSqlQuery(m_connection).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
}

void CommandTransaction::end() {
    m_done = true;
    int& depth = depths()[m_connection.connectionName()];
    if (depth > 0)
        --depth;
    run(m_connection,
        m_outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE lumbrel_command"));
}
