#include "allroutes.h"

#include "pathties.h"

#include <QHash>
#include <limits>
#include <utility>

namespace {

// The ties of each point: the points the wave came from, with the edges.
using TieMap = QHash<QString, std::vector<std::pair<QString, QString>>>;

RouteCount add(RouteCount a, RouteCount b) {
    RouteCount sum;
    sum.overflow = a.overflow || b.overflow;
    if (a.value > std::numeric_limits<quint64>::max() - b.value) {
        sum.value = std::numeric_limits<quint64>::max();
        sum.overflow = true;
    } else {
        sum.value = a.value + b.value;
    }
    return sum;
}

// The number of ways back from `endCode` to `beginCode` through the ties, each point counted
// once after the points it comes from, without recursion (a chain may be long).
RouteCount countRoutes(const TieMap& ties, const QString& beginCode, const QString& endCode) {
    QHash<QString, RouteCount> counted;
    counted.insert(beginCode, RouteCount{1, false});
    struct Frame {
        QString point;
        size_t next = 0;
        RouteCount sum;
    };
    std::vector<Frame> stack{{endCode, 0, {}}};
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (counted.contains(frame.point)) {
            stack.pop_back();
            continue;
        }
        const auto found = ties.constFind(frame.point);
        const size_t size = found == ties.cend() ? 0 : found->size();
        if (frame.next < size) {
            const QString& from = (*found)[frame.next].first;
            const auto done = counted.constFind(from);
            if (done != counted.cend()) {
                frame.sum = add(frame.sum, *done);
                ++frame.next;
            } else {
                stack.push_back({from, 0, {}}); // counted first, then added on the way back
            }
            continue;
        }
        counted.insert(frame.point, frame.sum);
        stack.pop_back();
    }
    return counted.value(endCode);
}

// The first `limit` ways back from `endCode`, each written from the start point on.
std::vector<ShortestRoute> listRoutes(const TieMap& ties, const QString& beginCode,
                                      const QString& endCode, int limit) {
    std::vector<ShortestRoute> routes;
    // The way back so far: each point with the index of the tie taken from it.
    std::vector<std::pair<QString, size_t>> way{{endCode, 0}};
    while (!way.empty() && int(routes.size()) < limit) {
        auto& [point, next] = way.back();
        if (point == beginCode) {
            ShortestRoute route;
            for (auto it = way.rbegin(); it != way.rend(); ++it) {
                route.points << it->first;
                if (std::next(it) != way.rend())
                    route.edges
                        << ties.value(std::next(it)->first)[std::next(it)->second - 1].second;
            }
            routes.push_back(std::move(route));
            way.pop_back();
            continue;
        }
        const auto found = ties.constFind(point);
        if (found == ties.cend() || next >= found->size()) {
            way.pop_back();
            continue;
        }
        const QString from = (*found)[next].first;
        ++next;
        way.push_back({from, 0});
    }
    return routes;
}

} // namespace

QString RouteCount::text() const {
    return overflow ? QStringLiteral("超过 %1").arg(value) : QString::number(value);
}

AllRoutes findAllShortestRoutes(Database& db, int limit) {
    AllRoutes all;
    const std::optional<RouteEnds> ends = lastRouteEnds(db);
    if (!ends)
        return all;
    all.beginCode = ends->beginCode;
    all.endCode = ends->endCode;
    if (all.beginCode == all.endCode) {
        all.count = {1, false};
        if (limit > 0)
            all.routes.push_back({{all.endCode}, {}});
        return all;
    }
    TieMap ties;
    for (const TieRow& row : readTies(db, all.endCode))
        ties[row.pcode].emplace_back(row.subpcode, row.ecode);
    // The wave records every arrival at its end point; a route written otherwise has none.
    if (!ties.contains(all.endCode))
        return all;
    all.count = countRoutes(ties, all.beginCode, all.endCode);
    all.routes = listRoutes(ties, all.beginCode, all.endCode, limit);
    return all;
}
