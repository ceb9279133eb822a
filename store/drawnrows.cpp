#include "drawnrows.h"

#include "dataset.h"
#include "lengthmode.h"

void openDrawnPoints(DataSet& query, ProjectId dprid) {
    query.close();
    query.open(
        QStringLiteral("select pcode, pname, px, py, isbegin, isend from points where dprid=?"),
        {dprid.value()});
}

void openDrawnEdges(DataSet& query, ProjectId dprid, LengthMode mode) {
    query.close();
    query.open(QStringLiteral("select e.ecode, e.%1, e.pcode1, e.pcode2"
                              " from edges as e where Relation=TRUE and dprid=?")
                   .arg(lengthColumn(mode)),
               {dprid.value()});
}
