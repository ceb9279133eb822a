#pragma once

#include "searchprogress.h"

class Database;
struct sqlite3;

// Tells a SearchProgress, while one long statement of the store runs, that the phase is still
// going, so the windows keep painting and the user may ask to stop. The statement itself always
// runs to its end (an interrupted write would undo the whole transaction); cancelled() then says
// whether the user asked to stop meanwhile.
//
// Works through the engine's progress callback; on a store whose driver is not SQLite the
// statement runs without telling anyone.
class StatementProgress {
public:
    StatementProgress(Database& db, SearchProgress* progress, SearchProgress::Phase phase);
    ~StatementProgress();
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;

    bool cancelled() const { return m_cancelled; }

private:
    static int tick(void* self);

    SearchProgress* m_progress = nullptr;
    SearchProgress::Phase m_phase;
    sqlite3* m_handle = nullptr;
    bool m_cancelled = false;
};
