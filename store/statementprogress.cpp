#include "statementprogress.h"

#include "enginehandle.h"

#include <sqlite3.h>
#include <utility>

namespace {

// Virtual machine steps between two calls: a fraction of a millisecond.
constexpr int Steps = 20000;

} // namespace

StatementProgress::StatementProgress(Database& db, StillWanted stillWanted)
    : m_stillWanted(std::move(stillWanted)) {
    if (!m_stillWanted)
        return;
    m_handle = engineHandle(db);
    if (m_handle)
        sqlite3_progress_handler(m_handle, Steps, &StatementProgress::tick, this);
    else
        m_askAtEnd = true;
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
