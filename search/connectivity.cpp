#include "connectivity.h"

#include "dataset.h"
#include "statementprogress.h"
#include "transaction.h"
#include "wavestatements.h"

#include <utility>

bool CheckConnected(Database& db, DataSet& fill, DataSet& walk, ProjectId dprid,
                    const QString& beginCode, const QString& endCode, SearchProgress* progress) {
    Transaction transaction(db, OnError::KeepWhatRan);
    clearIslink(fill);
    {
        // The rows are written once, already collapsed where the start point reaches them; the
        // user is asked meanwhile whether to go on. A stop takes effect once the statement has
        // completed, or on a server at once, the statement then leaving no rows.
        StillWanted stillWanted;
        if (progress)
            stillWanted = [progress] {
                return progress->reached(SearchProgress::Phase::Connectivity, -1);
            };
        StatementProgress watch(db, std::move(stillWanted));
        fillIslinkCollapsed(db, dprid, beginCode, watch);
        if (watch.cancelled())
            throw SearchCancelled(SearchProgress::Phase::Connectivity);
    }
    bool connected = true; // a point reaches itself
    if (beginCode != endCode)
        connected = connectedEdgeAt(db, dprid, endCode) && !islinkNames(walk, endCode);
    transaction.commit();
    return connected;
}

void FloodFrom(Database& db, const QString& beginCode, const QString& code,
               SearchProgress* progress) {
    // One statement does the walk a point at a time; the user is asked meanwhile whether to go
    // on. A stop takes effect once it has completed, or on a server at once.
    StillWanted stillWanted;
    if (progress)
        stillWanted = [progress] {
            return progress->reached(SearchProgress::Phase::Connectivity, -1);
        };
    StatementProgress watch(db, std::move(stillWanted));
    floodIslink(db, beginCode, code, watch);
    if (watch.cancelled())
        throw SearchCancelled(SearchProgress::Phase::Connectivity);
}
