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
    fillIslink(fill, dprid);
    const bool endTouched = islinkNames(walk, endCode);

    FloodFrom(db, beginCode, beginCode, progress);
    bool connected = true; // a point reaches itself
    if (beginCode != endCode) {
        const bool endLeft = islinkNames(walk, endCode);
        connected = endTouched && !endLeft;
    }
    transaction.commit();
    return connected;
}

void FloodFrom(Database& db, const QString& beginCode, const QString& code,
               SearchProgress* progress) {
    // One statement does the walk a point at a time; the user is asked meanwhile whether to go
    // on, and a stop takes effect once it has completed.
    StatementProgress::StillWanted stillWanted;
    if (progress)
        stillWanted = [progress] {
            return progress->reached(SearchProgress::Phase::Connectivity, -1);
        };
    StatementProgress watch(db, std::move(stillWanted));
    floodIslink(db, beginCode, code);
    if (watch.cancelled())
        throw SearchCancelled(SearchProgress::Phase::Connectivity);
}
