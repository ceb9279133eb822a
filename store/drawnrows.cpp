#include "drawnrows.h"

#include "dataset.h"
#include "edgebends.h"
#include "lengthmode.h"

void openDrawnPoints(DataSet& query, ProjectId dprid) {
    query.close();
    query.open(
        QStringLiteral("select pcode, pname, px, py, isbegin, isend from points where dprid=?"),
        {dprid.value()});
}

void openDrawnEdges(DataSet& query, ProjectId dprid, LengthMode mode) {
    query.close();
    // A store without bends draws every edge straight; one with them joins them by edge id.
    const QString sql = hasEdgeBendsTable(query.database())
                            ? QStringLiteral("select e.ecode, e.%1, e.pcode1, e.pcode2, b.bends"
                                             " from edges as e left join edgebends as b"
                                             " on b.edgeid=e.id"
                                             " where e.Relation=TRUE and e.dprid=?")
                            : QStringLiteral("select e.ecode, e.%1, e.pcode1, e.pcode2,"
                                             " NULL as bends from edges as e"
                                             " where Relation=TRUE and dprid=?");
    query.open(sql.arg(lengthColumn(mode)), {dprid.value()});
}
