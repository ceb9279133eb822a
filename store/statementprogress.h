#pragma once

#include <functional>

class Database;
struct sqlite3;

// Asks, while one long statement of the store runs, whether the caller still wants it, so that
// the windows keep painting and the user may ask to stop. The statement itself always runs to
// its end (an interrupted write would undo the whole transaction); cancelled() then says whether
// the caller answered no meanwhile.
//
// Works through the engine's progress callback. A server's statement runs on the server, where
// nothing can be asked while it runs: the caller is asked once it has ended (a count of one
// statement), when cancelled() is first called.
class StatementProgress {
public:
    // Answers true to let the statement go on quietly, false when the user asks to stop.
    using StillWanted = std::function<bool()>;

    // Watches every statement of `db` until destroyed, calling `stillWanted` every fraction of a
    // millisecond; an empty one watches nothing. A call that throws counts as a request to stop.
    StatementProgress(Database& db, StillWanted stillWanted);
    ~StatementProgress();
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;

    bool cancelled();

private:
    static int tick(void* self);

    StillWanted m_stillWanted;
    sqlite3* m_handle = nullptr;
    bool m_cancelled = false;
    bool m_askAtEnd = false; // the engine has no callback: ask when the statement has ended
};
