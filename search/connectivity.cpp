#include "connectivity.h"

#include "commandtransaction.h"
#include "database.h"
#include "dataset.h"

#include <QSet>
#include <QStringList>
#include <vector>

namespace {

const QString TouchingEnd = QStringLiteral("select * from islink where pa=?  or pb=?");

} // namespace

bool CheckConnected(Database& db, DataSet& fill, DataSet& walk, const QString& dprid,
                    const QString& beginCode, const QString& endCode, SearchProgress* progress) {
    CommandTransaction transaction(db);
    fill.close();
    fill.execute(QStringLiteral("delete from islink "));
    // One statement copies the connected edges; the rows are the ones a row-by-row append made.
    fill.close();
    fill.execute(QStringLiteral("insert into islink (pa,pb) select pcode1,pcode2 from edges"
                                " where Relation=TRUE and dprid=? order by id"),
                 {dprid.toInt()});
    walk.close();
    walk.open(TouchingEnd, {endCode, endCode});
    const bool endTouched = walk.recordCount() > 0;

    FloodFrom(db, beginCode, beginCode, progress);
    bool connected = true; // a point reaches itself
    if (beginCode != endCode) {
        walk.close();
        walk.open(TouchingEnd, {endCode, endCode});
        connected = endTouched && walk.recordCount() == 0;
    }
    transaction.commit();
    return connected;
}

void FloodFrom(Database& db, const QString& beginCode, const QString& code,
               SearchProgress* progress) {
    DataSet neighbours(db);
    DataSet collapse(db);
    // The distinct neighbours of a point over both directions of the rows not yet collapsed;
    // each half is looked up by its index.
    const QString listing =
        QStringLiteral("select pb from islink where pa=? union select pa from islink where pb=?");
    const QString collapsing = QStringLiteral("update islink set pa=?,pb=? where pa=? or pb=?");

    // Each entry is a point still to visit; popping the last keeps the depth-first order of a
    // recursive walk over the neighbour lists. A point already waiting is not listed twice: its
    // visit collapses all of its rows, so a second one would find none.
    std::vector<QString> pending{code};
    QSet<QString> waiting{code};
    qint64 collapsed = 0;
    while (!pending.empty()) {
        const QString current = std::move(pending.back());
        pending.pop_back();

        neighbours.open(listing, {current, current});
        if (neighbours.recordCount() == 0)
            continue;
        QStringList listed;
        for (neighbours.first(); !neighbours.eof(); neighbours.next())
            listed << neighbours.text(QStringLiteral("pb"));

        // Every row at the point now reads the start code at both ends.
        collapse.execute(collapsing, {beginCode, beginCode, current, current});
        if (progress && !progress->reached(SearchProgress::Phase::Connectivity, ++collapsed))
            throw SearchCancelled(SearchProgress::Phase::Connectivity);

        for (auto it = listed.crbegin(); it != listed.crend(); ++it)
            if (*it != beginCode && !waiting.contains(*it)) {
                waiting.insert(*it);
                pending.push_back(*it);
            }
    }
}
