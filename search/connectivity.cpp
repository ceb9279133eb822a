#include "connectivity.h"

#include "commandtransaction.h"
#include "database.h"
#include "dataset.h"
#include "statementprogress.h"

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
    // Every point reachable from `code` over the rows, each listed once by the engine's own
    // queue (both directions of a row looked up by their indexes), then every row at one of them
    // collapsed: one statement, prepared once, that does the walk a point at a time.
    const QString flood =
        QStringLiteral("with recursive reached(p) as (select ?"
                       " union select pb from islink join reached on pa=p"
                       " union select pa from islink join reached on pb=p)"
                       " update islink set pa=?, pb=? from reached where islink.pa=reached.p or"
                       " islink.pb=reached.p");
    StatementProgress watch(db, progress, SearchProgress::Phase::Connectivity);
    DataSet collapse(db);
    collapse.execute(flood, {code, beginCode, beginCode});
    if (watch.cancelled())
        throw SearchCancelled(SearchProgress::Phase::Connectivity);
}
