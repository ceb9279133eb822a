/*
 * Hooks a callback into the SQLite connection for the lifetime of one object. The constructor
 * registers it, the engine calls tick() as the statement runs, and the destructor removes it. A
 * null `m_handle` means nothing was registered, so no tick comes and cancelled() stays false.
 */
#include "statementprogress.h"

#include "database.h"

#include <QLibrary>
#include <QSqlDriver>

namespace {

// sqlite3_progress_handler, from the engine the store's driver already loaded.
using ProgressHandler = void (*)(void* db, int steps, int (*callback)(void*), void* context);

ProgressHandler progressHandler() {
    // Resolved once and kept for later calls; null when the library or symbol is not found, which
    // the constructor checks.
    static const ProgressHandler handler = [] {
        QLibrary engine(QStringLiteral("sqlite3"), 0);
        return reinterpret_cast<ProgressHandler>(engine.resolve("sqlite3_progress_handler"));
    }();
    return handler;
}

// Virtual machine steps between two calls: a fraction of a millisecond.
constexpr int Steps = 20000;

} // namespace

StatementProgress::StatementProgress(Database& db, SearchProgress* progress,
                                     SearchProgress::Phase phase)
    : m_progress(progress), m_phase(phase) {
    if (!m_progress || !progressHandler())
        return;
    const QVariant handle = db.connection().driver()->handle();
    // The type name is checked first because constData() is untyped: another driver's handle must
    // not be read as sqlite3*.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        m_handle = *static_cast<void* const*>(handle.constData());
    if (m_handle)
        progressHandler()(m_handle, Steps, &StatementProgress::tick, this);
}

StatementProgress::~StatementProgress() {
    // The engine holds a pointer to this object, so the callback must be cleared before it dies.
    if (m_handle)
        progressHandler()(m_handle, 0, nullptr, nullptr);
}

int StatementProgress::tick(void* self) {
    auto* watch = static_cast<StatementProgress*>(self);
    // Once cancelled, later ticks no longer ask, so the answer cannot flip back.
    if (!watch->m_cancelled) {
        try {
            watch->m_cancelled = !watch->m_progress->reached(watch->m_phase, -1);
        } catch (...) {
            // An exception must not unwind through the engine's C frames; it counts as a request
            // to stop.
            watch->m_cancelled = true;
        }
    }
    return 0; // the statement goes on
}
