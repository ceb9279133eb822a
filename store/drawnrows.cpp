#include "drawnrows.h"

#include "dataset.h"
#include "storeerror.h"

void openDrawnPoints(DataSet& query, int dprid) {
    query.close();
    query.open(
        QStringLiteral("select pcode, pname, px, py, isbegin, isend from points where dprid=?"),
        {dprid});
}

void openDrawnEdges(DataSet& query, int dprid, const QString& lengthColumn) {
    if (lengthColumn != QLatin1String("length") && lengthColumn != QLatin1String("lengthCal"))
        throw StoreError(QStringLiteral("未知的边长列“%1”。").arg(lengthColumn));
    query.close();
    query.open(QStringLiteral("select e.ecode, e.%1, e.pcode1, e.pcode2"
                              " from edges as e where Relation=TRUE and dprid=?")
                   .arg(lengthColumn),
               {dprid});
}
