/*
 * Gives a project's graph to in-memory algorithms in two forms: point and edge rows, which the
 * store's engine reads itself, and numbered end pairs, built here from a stepped query. That query
 * asks for no order, so the numbers mean something only within one result.
 */
#include "graphread.h"

#include "database.h"
#include "storeengine.h"

#include <QByteArray>
#include <QHash>

GraphRows readGraphRows(Database& db, ProjectId dprid, LengthMode mode) {
    return db.engine().readGraphRows(db, dprid, mode);
}

EdgeEnds readConnectedEdgeEnds(Database& db, ProjectId dprid, const QString& from,
                               const QString& to) {
    const std::unique_ptr<SteppedStatement> edges =
        db.engine().stepped(db,
                            QStringLiteral("select Pcode1, Pcode2, oneway from edges where +dprid=?"
                                           " and Relation=TRUE"),
                            {dprid.value()});
    QHash<QByteArray, int> index;
    EdgeEnds ends;
    auto numberOf = [&index](QByteArrayView code) {
        const QByteArray key = code.toByteArray();
        const auto found = index.constFind(key);
        // The size is taken before the insert, so edges A-B and B-C give the pairs (0, 1) and (1,
        // 2).
        return found != index.constEnd() ? *found : *index.insert(key, int(index.size()));
    };
    while (edges->next()) {
        const int a = numberOf(edges->bytes(0));
        const int b = numberOf(edges->bytes(1));
        ends.pairs.emplace_back(a, b);
        const bool oneway = edges->integer(2) != 0;
        ends.oneway.push_back(oneway);
        ends.anyOneway = ends.anyOneway || oneway;
    }
    ends.pointCount = int(index.size());
    // Looked up without numbering, so a code that no edge names stays out of pointCount.
    ends.from = index.value(from.toUtf8(), -1);
    ends.to = index.value(to.toUtf8(), -1);
    return ends;
}
