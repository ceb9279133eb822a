#include "projectgraph.h"

#include "database.h"
#include "storeerror.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <utility>

namespace {

// Runs a select forward only, which spares the driver a copy of every row.
QSqlQuery select(Database& db, const QString& sql, const QVariantList& values) {
    QSqlQuery query(db.connection());
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw StoreError(sqlErrorText(query.lastError()));
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw StoreError(sqlErrorText(query.lastError()));
    return query;
}

} // namespace

int ProjectGraph::addPoint(const QString& code, QPoint place) {
    const auto found = m_index.constFind(code);
    if (found != m_index.constEnd())
        return *found;
    const int index = int(codes.size());
    m_index.insert(code, index);
    codes << code;
    places.push_back(place);
    return index;
}

void ProjectGraph::addEdge(int a, int b, qint64 length, const QString& ecode) {
    const auto [low, high] = std::minmax(a, b);
    const quint64 pair = (quint64(quint32(low)) << 32) | quint32(high);
    const auto found = m_pairs.constFind(pair);
    if (found == m_pairs.constEnd()) {
        m_pairs.insert(pair, int(edges.size()));
        edges.push_back({a, b, length, ecode});
    } else if (length < edges[*found].length) {
        edges[*found] = {a, b, length, ecode};
    }
}

ProjectGraph readProjectGraph(Database& db, const QString& dprid, const QString& lengthColumn) {
    if (lengthColumn != QLatin1String("length") && lengthColumn != QLatin1String("lengthCal"))
        throw CommandError(QStringLiteral("未知的边长列：%1").arg(lengthColumn));
    const int project = dprid.toInt();
    ProjectGraph graph;

    QSqlQuery points =
        select(db, QStringLiteral("select Pcode, Px, Py from points where dprid=? order by id"),
               {project});
    while (points.next())
        graph.addPoint(points.value(0).toString(),
                       QPoint(points.value(1).toInt(), points.value(2).toInt()));

    // The column name comes from the fixed pair checked above, never from input.
    QSqlQuery edges = select(db,
                             QStringLiteral("select Ecode, Pcode1, Pcode2, %1 from edges"
                                            " where dprid=? and Relation=TRUE and %1 is not null"
                                            " order by id")
                                 .arg(lengthColumn),
                             {project});
    while (edges.next()) {
        const int a = graph.indexOf(edges.value(1).toString());
        const int b = graph.indexOf(edges.value(2).toString());
        if (a < 0 || b < 0)
            continue;
        graph.addEdge(a, b, edges.value(3).toLongLong(), edges.value(0).toString());
    }
    return graph;
}

std::optional<QString> flaggedPoint(Database& db, const QString& dprid, bool end) {
    QSqlQuery query =
        select(db,
               end ? QStringLiteral("select pcode from points where isend=TRUE and dprid=?")
                   : QStringLiteral("select pcode from points where isbegin=TRUE and dprid=?"),
               {dprid.toInt()});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}
