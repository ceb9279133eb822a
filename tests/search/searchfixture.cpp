/*
 * Test support for the route searches: it fills the points and edges tables with hand-written,
 * random or file-loaded graphs, runs a search over them, and works out reachability, distances and
 * route validity without using the searches. A graph has to be stored with its begin and end
 * points flagged before runEngine or runMemory is called, because both abort the test when either
 * point is not found. RefGraph and DirectedCase name points by index, and code() turns an index
 * into the point code that the database rows and route reports use. The route checkers therefore
 * compare codes, while the distance and reachability helpers work on indices alone.
 */
#include "searchfixture.h"

#include "dataset.h"
#include "routereport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace fixture {

void addPoint(Database& db, const QString& code, int x, int y, bool isBegin, bool isEnd,
              int dprid) {
    db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                           " values (?,?,?,?,?,?,?)"),
            {dprid, code, code, x, y, isBegin, isEnd});
}

// The edge code is the two point codes joined, so P1 and P2 give P1P2, and isRealRoute relies on
// this form. Two edges stored in the same direction between the same points share one code. An
// invalid QVariant as length is stored as NULL.
void addEdge(Database& db, const QString& p1, const QString& p2, const QVariant& length,
             bool relation, int dprid) {
    db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length)"
                           " values (?,?,?,?,?,?)"),
            {dprid, p1 + p2, p1, p2, relation, length});
}

// Only points and edges are emptied; rows in the path table stay.
void clearProject(Database& db, int dprid) {
    db.exec(QStringLiteral("delete from points where dprid=?"), {dprid});
    db.exec(QStringLiteral("delete from edges where dprid=?"), {dprid});
}

void addPoints(Database& db, int n, int begin, int end) {
    for (int i = 1; i <= n; ++i)
        addPoint(db, QStringLiteral("P%1").arg(i), 10 * i, 0, i == begin, i == end);
}

// Edges are written as a space-separated list, with the prefixes in fixed order. "2:!>P1P2:5" puts
// an edge from P1 to P2 in project 2 with relation false, one-way, length 5; plain "P1P2" goes to
// project 1 with relation true and a NULL length. An item that does not fit the form aborts the
// test.
void addEdges(Database& db, const QString& list) {
    static const QRegularExpression form(
        QStringLiteral("^(2:)?(!)?(>)?(P\\d+)(P\\d+)(?::(-?\\d+))?$"));
    for (const QString& item : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = form.match(item);
        if (!m.hasMatch())
            qFatal("bad edge %s", qPrintable(item));
        const QVariant length =
            m.captured(6).isEmpty() ? QVariant() : QVariant(m.captured(6).toLongLong());
        const int dprid = m.captured(1).isEmpty() ? 1 : 2;
        addEdge(db, m.captured(4), m.captured(5), length, m.captured(2).isEmpty(), dprid);
        // addEdge has no one-way argument, so the flag is set afterwards on the row with the
        // highest id in that project, which must be the one just inserted.
        if (!m.captured(3).isEmpty())
            db.exec(QStringLiteral("update edges set oneway=1 where id=(select max(id) from edges"
                                   " where dprid=?)"),
                    {dprid});
    }
}

// The statement has to name its result column n, as in "select count(*) as n".
qint64 count(Database& db, const QString& sql, const QVariantList& values) {
    DataSet query(db);
    query.open(sql, values);
    return query.integer64(QStringLiteral("n"));
}

QStringList pathRows(Database& db, const QString& pcode) {
    DataSet query(db);
    query.open(QStringLiteral("select * from path where pcode=? order by id"), {pcode});
    QStringList rows;
    for (query.first(); !query.eof(); query.next())
        rows << query.text(QStringLiteral("subpcode")) + QLatin1Char('/') +
                    query.text(QStringLiteral("ecode"));
    return rows;
}

int pointStatus(Database& db, const QString& pcode, int dprid) {
    DataSet query(db);
    query.open(QStringLiteral("select status from points where dprid=? and pcode=?"),
               {dprid, pcode});
    return query.integer(QStringLiteral("status"));
}

// Every point of the project is rewritten, so earlier flags are cleared. The same code given twice
// makes one point both begin and end.
void setEnds(Database& db, const QString& begin, const QString& end, int dprid) {
    db.exec(QStringLiteral("update points set isbegin=(pcode=?), isend=(pcode=?) where dprid=?"),
            {begin, end, dprid});
}

LengthMode lengthModeOf(bool handEntered) {
    return handEntered ? LengthMode::HandEntered : LengthMode::Computed;
}

// For an unconnected graph the run stops before the search, leaving step and report as EngineRun
// initialises them. The report is read only after the search has arrived.
EngineRun runEngine(Database& db, bool handEntered, ProjectId dprid) {
    EngineRun run;
    WaveSearch search(db, dprid);
    if (!search.findBegin() || !search.findEnd())
        qFatal("no start or end");
    run.connected = search.checkConnected();
    if (!run.connected)
        return run;
    search.reset(lengthModeOf(handEntered));
    run.step = search.run();
    if (run.step == WaveSearch::Step::Arrived) {
        DataSet query(db);
        run.report = ReadRoute(query, dprid, search.endCode(), search.lengthMode());
    }
    return run;
}

// Empty only for a hand-entered length that is missing. A computed length drops its fraction:
// (0,0) to (2,2) is 2.83 and counts as 2.
std::optional<qint64> RefGraph::lengthOf(const RefEdge& e, bool handEntered) const {
    if (handEntered)
        return e.length;
    const double dx = xy[e.a].first - xy[e.b].first, dy = xy[e.a].second - xy[e.b].second;
    return static_cast<qint64>(std::sqrt(dx * dx + dy * dy));
}

// Edges count in both directions, and one without a length still connects. A point can thus be
// reachable here while distances() leaves it at the maximum for hand-entered lengths.
std::vector<bool> RefGraph::reachable() const {
    std::vector<bool> seen(xy.size(), false);
    std::vector<int> todo{begin};
    seen[begin] = true;
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        for (const RefEdge& e : edges) {
            if (!e.relation || (e.a != p && e.b != p))
                continue;
            const int q = e.a == p ? e.b : e.a;
            if (!seen[q]) {
                seen[q] = true;
                todo.push_back(q);
            }
        }
    }
    return seen;
}

// Relaxes every usable edge both ways until a round changes nothing. With begin 0 and edges 1-2 of
// 4, then 0-1 of 3, the first round sets point 1 to 3, the second sets point 2 to 7 and the third
// stops. With no negative lengths, as many rounds as points are enough. Unreached points keep the
// maximum qint64.
std::vector<qint64> RefGraph::distances(bool handEntered) const {
    constexpr qint64 inf = std::numeric_limits<qint64>::max();
    std::vector<qint64> d(xy.size(), inf);
    d[begin] = 0;
    for (size_t round = 0; round < xy.size(); ++round) {
        bool changed = false;
        for (const RefEdge& e : edges) {
            const auto len = lengthOf(e, handEntered);
            if (!e.relation || !len)
                continue;
            // The test against inf also keeps the sum from overflowing.
            for (auto [u, v] : {std::pair{e.a, e.b}, std::pair{e.b, e.a}})
                if (d[u] != inf && d[u] + *len < d[v]) {
                    d[v] = d[u] + *len;
                    changed = true;
                }
        }
        if (!changed)
            break;
    }
    return d;
}

// The graph depends only on the generator's state, so adding or reordering draws changes the
// graphs a given seed yields. There are 2 to 30 points, which may coincide, and at most one edge
// per pair.
RefGraph randomGraph(QRandomGenerator& rng) {
    RefGraph g;
    const int n = rng.bounded(2, 31);
    const int grid = rng.bounded(2) ? 6 : 60; // a small grid gives many equal distances
    for (int i = 0; i < n; ++i)
        g.xy.emplace_back(rng.bounded(grid), rng.bounded(grid));
    const double density = 0.5 + rng.generateDouble() * 3.0; // sparse graphs fall apart
    const int maxLength = rng.bounded(2) ? 3 : 50;           // short lengths give many ties
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b) {
            // Dividing by n keeps the mean number of edges per point near density whatever the
            // size: 30 points at density 3 give a chance of 0.1 per pair, about 2.9 edges per
            // point.
            if (rng.generateDouble() >= density / n)
                continue;
            // About one edge in eight has relation false and one in ten has no length; a length of
            // 0 can occur.
            RefEdge e{a, b, rng.bounded(8) != 0, std::nullopt};
            if (rng.bounded(10) != 0)
                e.length = rng.bounded(maxLength + 1);
            g.edges.push_back(e);
        }
    g.begin = rng.bounded(n);
    do
        g.end = rng.bounded(n);
    while (n > 1 && g.end == g.begin);
    return g;
}

void storeGraph(Database& db, const RefGraph& g) {
    Transaction transaction(db);
    clearProject(db);
    for (int i = 0; i < int(g.xy.size()); ++i)
        addPoint(db, g.code(i), g.xy[i].first, g.xy[i].second, i == g.begin, i == g.end);
    for (const RefEdge& e : g.edges)
        addEdge(db, g.code(e.a), g.code(e.b), e.length ? QVariant(*e.length) : QVariant(),
                e.relation);
    transaction.commit();
}

// Refusal and settled are filled for every outcome, the report only for a found route.
MemoryRun runMemory(Database& db, SearchAlgorithm algorithm, bool handEntered, ProjectId dprid) {
    MemoryRun run;
    MemorySearch search(db, dprid, algorithm);
    if (!search.findBegin() || !search.findEnd())
        qFatal("no start or end");
    run.outcome = search.run(lengthModeOf(handEntered));
    run.refusal = search.refusal();
    run.settled = search.settled();
    if (run.outcome == MemorySearch::Outcome::Found) {
        // The report is read back from the database, so the route has to be written first.
        search.writeRoute();
        DataSet query(db);
        run.report = ReadRoute(query, dprid, search.endCode(), search.lengthMode());
    }
    return run;
}

// Accepts a route that runs from begin to end over usable edges and whose total is the sum of
// their lengths. It does not check that the route is the shortest; that takes a comparison with
// distances().
bool isRealRoute(const RefGraph& g, const RouteReport& r, bool handEntered) {
    // The size check comes first because it guarantees at least one point for front() and back().
    if (r.points.size() != r.edges.size() + 1 || r.points.front() != g.code(g.begin) ||
        r.points.back() != g.code(g.end))
        return false;
    qint64 sum = 0;
    for (int i = 0; i < r.edges.size(); ++i) {
        std::optional<qint64> shortest;
        for (const RefEdge& e : g.edges) {
            const auto length = g.lengthOf(e, handEntered);
            if (!e.relation || !length || g.code(e.a) + g.code(e.b) != r.edges[i] ||
                QSet<QString>{g.code(e.a), g.code(e.b)} !=
                    QSet<QString>{r.points[i], r.points[i + 1]})
                continue;
            // Parallel edges can share a code, so the shortest one counts: with P1P2 stored at 5
            // and at 3, the step adds 3.
            shortest = shortest ? std::min(*shortest, *length) : *length;
        }
        if (!shortest)
            return false;
        sum += *shortest;
    }
    return sum == r.total;
}

std::vector<bool> DirectedCase::reachable() const {
    std::vector<bool> seen(xy.size(), false);
    std::vector<int> todo{begin};
    seen[size_t(begin)] = true;
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        for (const Edge& e : edges)
            for (const auto& [from, to] : {std::pair{e.a, e.b}, std::pair{e.b, e.a}}) {
                // A one-way edge is followed only from a to b.
                if (from != p || seen[size_t(to)] || (e.oneway && from != e.a))
                    continue;
                seen[size_t(to)] = true;
                todo.push_back(to);
            }
    }
    return seen;
}

// Gives up to three reachable points in index order, then the first unreachable one. With begin 0
// and points 3 and 6 out of reach among 0 to 6, the result is 1, 2, 4, 3.
std::vector<int> DirectedCase::ends() const {
    const std::vector<bool> reach = reachable();
    std::vector<int> found;
    std::optional<int> apart;
    for (int p = 0; p < pointCount(); ++p) {
        if (p == begin)
            continue;
        if (reach[size_t(p)] && found.size() < 3)
            found.push_back(p);
        else if (!reach[size_t(p)] && !apart)
            apart = p;
    }
    if (apart)
        found.push_back(*apart);
    return found;
}

std::vector<DirectedCase> directedCases() {
    QFile file(QStringLiteral(SEARCH_DATA "/onewaygraphs.json"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(file.fileName()));
    const QJsonArray cases = QJsonDocument::fromJson(file.readAll()).object()[u"cases"].toArray();
    std::vector<DirectedCase> read;
    for (const QJsonValue& value : cases) {
        const QJsonObject o = value.toObject();
        DirectedCase c;
        c.kind = o[u"kind"].toString();
        for (const QJsonValue& p : o[u"xy"].toArray())
            c.xy.emplace_back(p[0].toInt(), p[1].toInt());
        for (const QJsonValue& e : o[u"edges"].toArray())
            c.edges.push_back({e[0].toInt(), e[1].toInt(), qint64(e[2].toDouble()), e[3].toBool()});
        c.begin = o[u"begin"].toInt();
        // A null distance becomes an empty optional rather than 0.
        for (const QJsonValue& d : o[u"distances"].toArray())
            c.distances.push_back(d.isNull() ? std::nullopt
                                             : std::optional<qint64>(qint64(d.toDouble())));
        c.cycle = o[u"cycle"].toBool();
        c.cycleAnywhere = o[u"cycleAnywhere"].toBool();
        read.push_back(std::move(c));
    }
    // Content that does not parse as JSON also ends here, so a test cannot pass by looping over no
    // cases.
    if (read.empty())
        qFatal("no cases in %s", qPrintable(file.fileName()));
    return read;
}

void storeDirectedCase(Database& db, const DirectedCase& c, int end) {
    Transaction transaction(db);
    clearProject(db);
    for (int i = 0; i < c.pointCount(); ++i)
        addPoint(db, c.code(i), c.xy[size_t(i)].first, c.xy[size_t(i)].second, i == c.begin,
                 i == end);
    // Codes E1, E2 and so on follow the position in c.edges, which keeps parallel and opposite
    // edges apart and lets isDirectedRoute find the exact edge. The project number 1 in the SQL
    // has to match the default of clearProject and addPoint.
    for (size_t i = 0; i < c.edges.size(); ++i) {
        const DirectedCase::Edge& e = c.edges[i];
        db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length,"
                               "oneway) values (1,?,?,?,TRUE,?,?)"),
                {QStringLiteral("E%1").arg(i + 1), c.code(e.a), c.code(e.b), e.length,
                 e.oneway ? 1 : 0});
    }
    transaction.commit();
}

bool isDirectedRoute(const DirectedCase& c, int end, const RouteReport& r) {
    if (r.points.size() != r.edges.size() + 1 || r.points.front() != c.code(c.begin) ||
        r.points.back() != c.code(end))
        return false;
    qint64 sum = 0;
    for (int i = 0; i < r.edges.size(); ++i) {
        // Reverses the numbering of storeDirectedCase: "E3" becomes index 2. A code without a
        // number gives -1 and is rejected.
        const int index = r.edges[i].mid(1).toInt() - 1;
        if (index < 0 || index >= int(c.edges.size()))
            return false;
        const DirectedCase::Edge& e = c.edges[size_t(index)];
        const bool forward = c.code(e.a) == r.points[i] && c.code(e.b) == r.points[i + 1];
        const bool backward = c.code(e.b) == r.points[i] && c.code(e.a) == r.points[i + 1];
        if (!forward && (!backward || e.oneway))
            return false;
        sum += e.length;
    }
    return sum == r.total;
}

} // namespace fixture
