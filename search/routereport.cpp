/*
 * Reads a stored route back into parallel lists of points, edges and lengths with their total, and
 * words it or passes its edges to a marker. The last row contributes its point alone.
 */
#include "routereport.h"

#include "routerows.h"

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

RouteReport ReadRoute(DataSet& query, ProjectId dprid, const QString& endCode, LengthMode mode) {
    const std::vector<RouteRow> rows = readRouteRows(query, dprid, endCode, mode);
    RouteReport report;
    // Without rows the loop is not entered, so size() - 1 is not computed on zero.
    for (size_t i = 0; i < rows.size(); ++i) {
        report.points << rows[i].subpcode;
        if (i == rows.size() - 1)
            break; // the closing row names no edge of the route
        report.total += rows[i].length;
        report.edges << rows[i].ecode;
        report.lengths << rows[i].length;
    }
    return report;
}
