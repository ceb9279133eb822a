#include "routereport.h"

#include "dataset.h"
#include "storeerror.h"

QString RouteReport::routeText() const {
    return points.join(QStringLiteral("--"));
}

QString RouteReport::message() const {
    return QStringLiteral("总长度：") + QString::number(total) + QStringLiteral("\n\r") +
           routeText();
}

void RouteReport::mark(RouteMarker& marker) const {
    for (const QString& ecode : edges)
        marker.markEdge(ecode);
}

RouteReport ReadRoute(DataSet& query, const QString& dprid, const QString& endCode,
                      const QString& lengthColumn) {
    if (lengthColumn != QLatin1String("length") && lengthColumn != QLatin1String("lengthCal"))
        throw CommandError(QStringLiteral("未知的边长列：%1").arg(lengthColumn));
    query.close();
    query.open(QStringLiteral("select p.*,(select e.") + lengthColumn +
                   QStringLiteral("  from edges as e where e.ecode=p.ecode and dprid=?) as len"
                                  " from path as p where pcode=? order by id"),
               {dprid.toInt(), endCode});

    RouteReport report;
    const int rows = query.recordCount();
    for (query.first(); !query.eof(); query.next()) {
        report.points << query.text(QStringLiteral("subpcode"));
        if (query.recNo() == rows - 1)
            break; // the closing row names no edge of the route
        report.total += query.integer64(QStringLiteral("len"));
        report.edges << query.text(QStringLiteral("ecode"));
    }
    return report;
}
