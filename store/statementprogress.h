#pragma once

#include "dataset.h"
#include "workprogress.h"

#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;
class StatementWatch;

// Asks, while one long statement of the store runs, whether the caller still wants it, so that
// the windows keep painting and the user may ask to stop; cancelled() then says whether the
// caller answered no meanwhile.
//
// In a file the engine's progress callback asks, for every statement of the store; the statement
// always runs to its end there (an interrupted write would undo the whole transaction). On a
// server only the statements given to run() are watched: each runs without the program waiting
// on it, and a no ends the server's statement at once, undoing that statement alone (what ran
// before it in the transaction stays, and the transaction goes on). A server's statement that
// ends before it was asked about asks the caller once it has ended, when cancelled() is first
// called.
class StatementProgress {
public:
    // Watches the statements of `db` until destroyed, calling `stillWanted` every fraction of a
    // millisecond in a file, every few milliseconds on a server; an empty one watches nothing.
    // A call that throws counts as a request to stop.
    StatementProgress(Database& db, StillWanted stillWanted);
    ~StatementProgress();
    StatementProgress(const StatementProgress&) = delete;
    StatementProgress& operator=(const StatementProgress&) = delete;

    // Runs `sql` with `values` bound by position, watched as above, and answers its rows, each
    // value as the engine gives it (a server gives texts). Nothing when a server ended the
    // statement at the caller's request. Throws StoreError.
    std::optional<std::vector<QVariantList>> run(const QString& sql, const QVariantList& values);

    bool cancelled();

private:
    // Asks the caller, unless it said no before.
    void ask();

    Database& m_db;
    StillWanted m_stillWanted;
    PreparedStatement m_statement;           // run()'s statement, when nothing is watched
    std::unique_ptr<StatementWatch> m_watch; // the engine's, while something is
    bool m_cancelled = false;
    bool m_askAtEnd = false; // the engine has no callback: ask when the statement has ended
};
