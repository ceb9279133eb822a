#include "statementprogress.h"

#include "database.h"
#include "enginehandle.h"
#include "serverstatement.h"
#include "storeerror.h"

#include <QSqlRecord>
#include <sqlite3.h>
#include <utility>

namespace {

// Virtual machine steps between two calls: a fraction of a millisecond.
constexpr int Steps = 20000;

std::vector<QVariantList> rowsOf(QSqlQuery& query) {
    std::vector<QVariantList> rows;
    const int columns = query.record().count();
    while (query.next()) {
        QVariantList row;
        for (int column = 0; column < columns; ++column)
            row.push_back(query.value(column));
        rows.push_back(std::move(row));
    }
    query.finish();
    return rows;
}

} // namespace

StatementProgress::StatementProgress(Database& db, StillWanted stillWanted)
    : m_db(db), m_stillWanted(std::move(stillWanted)) {
    if (!m_stillWanted)
        return;
    m_handle = engineHandle(db);
    if (m_handle)
        sqlite3_progress_handler(m_handle, Steps, &StatementProgress::tick, this);
    else
        m_askAtEnd = true;
}

std::optional<std::vector<QVariantList>> StatementProgress::run(const QString& sql,
                                                                const QVariantList& values) {
    if (m_stillWanted && !m_handle && m_db.dialect() == Database::Dialect::Postgres)
        return runOnServerWatched(sql, values);
    return rowsOf(m_statement.run(m_db, sql, values));
}

std::optional<std::vector<QVariantList>>
StatementProgress::runOnServerWatched(const QString& sql, const QVariantList& values) {
    // A savepoint of its own, so that the statement the server ends leaves the transaction going.
    Transaction statement(m_db, OnError::UndoAll);
    ServerRun run;
    try {
        run = runOnServer(m_db, sql, values, [this] {
            tick(this);
            return !m_cancelled;
        });
    } catch (const StoreError&) {
        // The statement failed (a cancel is no failure here): undone alone as the savepoint rolls
        // back, its work may be run again in smaller steps, as after any failed statement of a
        // command that keeps what ran.
        m_db.markFailureUndone(serverConnectionUp(m_db));
        throw;
    }
    switch (run.outcome) {
    case ServerRun::Outcome::NotSent: {
        // Run as any statement, in one piece; the caller is asked once it has ended.
        std::vector<QVariantList> rows = rowsOf(m_statement.run(m_db, sql, values));
        statement.commit();
        return rows;
    }
    case ServerRun::Outcome::Cancelled:
        m_askAtEnd = false;
        return std::nullopt; // the savepoint is rolled back as the scope ends
    case ServerRun::Outcome::Done:
        break;
    }
    statement.commit();
    if (run.asked)
        m_askAtEnd = false;
    return std::move(run.rows);
}

bool StatementProgress::cancelled() {
    if (std::exchange(m_askAtEnd, false))
        tick(this);
    return m_cancelled;
}

StatementProgress::~StatementProgress() {
    if (m_handle)
        sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
}

int StatementProgress::tick(void* self) {
    auto* watch = static_cast<StatementProgress*>(self);
    if (!watch->m_cancelled) {
        try {
            watch->m_cancelled = !watch->m_stillWanted();
        } catch (...) {
            watch->m_cancelled = true;
        }
    }
    return 0; // the statement goes on
}
