#include "statementprogress.h"

#include "database.h"
#include "storeengine.h"

#include <utility>

StatementProgress::StatementProgress(Database& db, StillWanted stillWanted)
    : m_db(db), m_stillWanted(std::move(stillWanted)) {
    if (!m_stillWanted)
        return;
    m_watch = db.engine().watch(db, [this] {
        ask();
        return !m_cancelled;
    });
    // An engine that asks only while run()'s statements run asks once a statement has ended.
    m_askAtEnd = !m_watch->asksWhileAnyStatementRuns();
}

StatementProgress::~StatementProgress() = default;

std::optional<std::vector<QVariantList>> StatementProgress::run(const QString& sql,
                                                                const QVariantList& values) {
    if (!m_watch)
        return allRows(m_statement.run(m_db, sql, values));
    std::optional<std::vector<QVariantList>> rows = m_watch->run(sql, values);
    // A statement ended at the caller's request, or one that asked while it ran, has asked.
    if (!rows || m_watch->askedDuringLastRun())
        m_askAtEnd = false;
    return rows;
}

bool StatementProgress::cancelled() {
    if (std::exchange(m_askAtEnd, false))
        ask();
    return m_cancelled;
}

void StatementProgress::ask() {
    if (m_cancelled)
        return;
    try {
        m_cancelled = !m_stillWanted();
    } catch (...) {
        m_cancelled = true;
    }
}
