// Every shortest route of the wave search, from the ties it recorded, against Boost Graph's
// Dijkstra and a count of the shortest paths through its tight edges.
#include "allroutes.h"
#include "allroutesdialog.h"
#include "database.h"
#include "lineitem.h"
#include "memorysearch.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "transaction.h"
#include "wavesearch.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <numeric>
#include <vector>

namespace {

struct Edge {
    int a, b;
    qint64 length;
    bool oneway = false; // from a to b only
};

struct Graph {
    int points = 0;
    std::vector<Edge> edges;
    int begin = 0, end = 0;

    static QString code(int i) { return QStringLiteral("P%1").arg(i); }
};

// A grid of `side` x `side` points, every edge of length 1, corner to corner: binomially many
// shortest routes.
Graph grid(int side) {
    Graph g;
    g.points = side * side;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c + 1 < side)
                g.edges.push_back({r * side + c, r * side + c + 1, 1});
            if (r + 1 < side)
                g.edges.push_back({r * side + c, (r + 1) * side + c, 1});
        }
    g.end = g.points - 1;
    return g;
}

// A random connected graph whose lengths are 1 or 2: a random tree, then further edges between
// distinct pairs not yet joined.
Graph randomGraph(int points, int edges, quint32 seed) {
    QRandomGenerator rng(seed);
    Graph g;
    g.points = points;
    QSet<std::pair<int, int>> joined;
    auto join = [&](int a, int b) {
        if (a == b || joined.contains({std::min(a, b), std::max(a, b)}))
            return;
        joined.insert({std::min(a, b), std::max(a, b)});
        g.edges.push_back({a, b, qint64(rng.bounded(1, 3))});
    };
    for (int i = 1; i < points; ++i)
        join(i, rng.bounded(i));
    while (int(g.edges.size()) < edges)
        join(rng.bounded(points), rng.bounded(points));
    g.begin = rng.bounded(points);
    g.end = (g.begin + 1 + rng.bounded(points - 1)) % points;
    return g;
}

// The grid with one-way streets: the west-east edges of every second row run west only, the
// south-north edges of every second column north only; the rest two-way.
Graph onewayGrid(int side) {
    Graph g = grid(side);
    for (Edge& e : g.edges) {
        const bool westEast = e.b == e.a + 1;
        const int line = westEast ? e.a / side : e.a % side;
        if (line % 2 == 1) {
            e.oneway = true;
            if (westEast)
                std::swap(e.a, e.b);
        }
    }
    return g;
}

// `k` diamonds in a row, each doubling the routes: 2^k of them.
Graph diamonds(int k) {
    Graph g;
    g.points = 3 * k + 1; // joints 0, 3, 6, ...; the two sides of each diamond between them
    for (int i = 0; i < k; ++i)
        for (int side = 1; side <= 2; ++side) {
            g.edges.push_back({3 * i, 3 * i + side, 1});
            g.edges.push_back({3 * i + side, 3 * i + 3, 1});
        }
    g.end = 3 * k;
    return g;
}

void store(Database& db, const Graph& g) {
    Transaction transaction(db);
    db.exec(QStringLiteral("delete from points where dprid=1"));
    db.exec(QStringLiteral("delete from edges where dprid=1"));
    for (int i = 0; i < g.points; ++i)
        db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                               " values (1,?,?,0,0,?,?)"),
                {Graph::code(i), Graph::code(i), i == g.begin, i == g.end});
    for (const Edge& e : g.edges)
        db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length,"
                               "oneway) values (1,?,?,?,TRUE,?,?)"),
                {Graph::code(e.a) + Graph::code(e.b), Graph::code(e.a), Graph::code(e.b), e.length,
                 e.oneway ? 1 : 0});
    transaction.commit();
}

void waveSearch(Database& db) {
    WaveSearch search(db, ProjectId::User);
    QVERIFY(search.findBegin() && search.findEnd() && search.checkConnected());
    QVERIFY(search.findRoute(LengthMode::HandEntered).has_value());
}

// Wide enough for the reference to count past 64 bits.
__extension__ typedef unsigned __int128 Count;

// Boost's Dijkstra from the start point, then the shortest paths counted through the edges
// that are tight (d[a] + length = d[b]), the points taken in the order of their distance.
struct Reference {
    std::vector<qint64> distance;
    Count routes = 0;
};

Reference reference(const Graph& g) {
    using BoostGraph =
        boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                              boost::property<boost::edge_weight_t, qint64>>;
    BoostGraph graph(size_t(g.points));
    for (const Edge& e : g.edges) {
        boost::add_edge(size_t(e.a), size_t(e.b), e.length, graph);
        if (!e.oneway)
            boost::add_edge(size_t(e.b), size_t(e.a), e.length, graph);
    }
    Reference ref;
    ref.distance.resize(size_t(g.points));
    boost::dijkstra_shortest_paths(graph, size_t(g.begin),
                                   boost::distance_map(ref.distance.data()));
    std::vector<int> order(size_t(g.points));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](int a, int b) { return ref.distance[size_t(a)] < ref.distance[size_t(b)]; });
    std::vector<Count> paths(size_t(g.points), 0);
    paths[size_t(g.begin)] = 1;
    for (const int v : order)
        for (const Edge& e : g.edges)
            for (const auto& [from, to] : {std::pair{e.a, e.b}, std::pair{e.b, e.a}})
                if (to == v && (!e.oneway || from == e.a) &&
                    ref.distance[size_t(from)] + e.length == ref.distance[size_t(v)])
                    paths[size_t(v)] += paths[size_t(from)];
    ref.routes = paths[size_t(g.end)];
    return ref;
}

QString countText(Count c) {
    if (c > Count(std::numeric_limits<quint64>::max()))
        return QStringLiteral("超过 %1").arg(std::numeric_limits<quint64>::max());
    return QString::number(quint64(c));
}

} // namespace

class TestAllRoutes : public QObject {
    Q_OBJECT

private slots:
    void matchBoost_data();
    void matchBoost();
    void otherSearchRecordsNoTies();
    void windowListsAndDraws();
};

void TestAllRoutes::matchBoost_data() {
    QTest::addColumn<QString>("shape");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("seed");
    QTest::newRow("grid 4 x 4: 20 routes") << "grid" << 4 << 0;
    QTest::newRow("grid 7 x 7: 924 routes, 100 listed") << "grid" << 7 << 0;
    QTest::newRow("one edge") << "grid" << 1 << 0;
    QTest::newRow("grid 6 x 6, one-way streets") << "oneway grid" << 6 << 0;
    for (int seed = 1; seed <= 3; ++seed)
        QTest::addRow("random {1,2}, 40 points, one-way, seed %d", seed)
            << "random one-way" << 40 << seed;
    for (int seed = 1; seed <= 6; ++seed)
        QTest::addRow("random {1,2}, 40 points, seed %d", seed) << "random" << 40 << seed;
    QTest::newRow("random {1,2}, 150 points") << "random" << 150 << 99;
    QTest::newRow("2^63 routes, exact") << "diamonds" << 63 << 0;
    QTest::newRow("2^64 routes, past 64 bits") << "diamonds" << 64 << 0;
}

void TestAllRoutes::matchBoost() {
    QFETCH(QString, shape);
    QFETCH(int, size);
    QFETCH(int, seed);
    Graph g = shape == QLatin1String("grid")          ? grid(size)
              : shape == QLatin1String("oneway grid") ? onewayGrid(size)
              : shape == QLatin1String("diamonds")    ? diamonds(size)
                                                      : randomGraph(size, size * 3, quint32(seed));
    // Beyond the random tree that joins every point, edges one-way as they were drawn.
    if (shape == QLatin1String("random one-way"))
        for (size_t i = size_t(size) - 1; i < g.edges.size(); i += 2)
            g.edges[i].oneway = true;
    if (size == 1) // one edge: two points
        g = Graph{2, {{0, 1, 5}}, 0, 1};
    TempWorkDir dir;
    Database db;
    db.open();
    store(db, g);
    waveSearch(db);
    if (QTest::currentTestFailed())
        return;

    const Reference ref = reference(g);
    const AllRoutes all = findAllShortestRoutes(db, 100);
    QCOMPARE(all.beginCode, Graph::code(g.begin));
    QCOMPARE(all.endCode, Graph::code(g.end));
    QCOMPARE(all.count.text(), countText(ref.routes));

    // The routes listed: as many as there are up to 100, distinct, each a real shortest route.
    QCOMPARE(Count(all.routes.size()), std::min(ref.routes, Count(100)));
    QSet<QStringList> seen;
    for (const ShortestRoute& route : all.routes) {
        QVERIFY(!seen.contains(route.edges));
        seen.insert(route.edges);
        QCOMPARE(route.points.size(), route.edges.size() + 1);
        QCOMPARE(route.points.front(), Graph::code(g.begin));
        QCOMPARE(route.points.back(), Graph::code(g.end));
        qint64 total = 0;
        for (qsizetype i = 0; i < route.edges.size(); ++i) {
            const auto e = std::find_if(g.edges.begin(), g.edges.end(), [&](const Edge& x) {
                return Graph::code(x.a) + Graph::code(x.b) == route.edges[i];
            });
            QVERIFY(e != g.edges.end());
            QCOMPARE((QSet<QString>{route.points[i], route.points[i + 1]}),
                     (QSet<QString>{Graph::code(e->a), Graph::code(e->b)}));
            if (e->oneway)
                QCOMPARE(route.points[i], Graph::code(e->a));
            total += e->length;
        }
        QCOMPARE(total, ref.distance[size_t(g.end)]);
    }
}

// A route written by an in-memory algorithm carries no ties: no count rather than a wrong one.
void TestAllRoutes::otherSearchRecordsNoTies() {
    TempWorkDir dir;
    Database db;
    db.open();
    store(db, grid(3));
    waveSearch(db);
    QCOMPARE(findAllShortestRoutes(db).count.value, quint64(6));
    MemorySearch search(db, ProjectId::User, SearchAlgorithm::Dijkstra);
    QVERIFY(search.findBegin() && search.findEnd());
    QCOMPARE(search.run(LengthMode::HandEntered), MemorySearch::Outcome::Found);
    search.writeRoute();
    const AllRoutes all = findAllShortestRoutes(db);
    QCOMPARE(all.count.value, quint64(0));
    QVERIFY(all.routes.empty());
}

// Through the window: the search, then "全部最短路…": the count, the routes, and the one chosen
// drawn alone in its colour.
void TestAllRoutes::windowListsAndDraws() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    QAction* open = form.findChild<QAction*>(QStringLiteral("AllRoutes1"));
    QVERIFY(open);
    open->trigger();
    QPointer<AllRoutesDialog> dialog = form.findChild<AllRoutesDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->findChild<QLabel*>(QStringLiteral("summary"))
                ->text()
                .contains(QStringLiteral("请先用“求最短路”")));

    store(form.ADOConnection1, grid(3));
    form.Button3Click();
    form.Button11Click();
    open->trigger();
    QVERIFY(!dialog); // the earlier window makes way
    dialog = form.findChild<AllRoutesDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("summary"))->text(),
             QStringLiteral("从 P0 到 P8 的最短路共 6 条。"));
    auto* list = dialog->findChild<QListWidget*>(QStringLiteral("routes"));
    QCOMPARE(list->count(), 6);

    list->setCurrentRow(2);
    dialog->findChild<QPushButton*>(QStringLiteral("draw"))->click();
    const ShortestRoute& chosen = dialog->routes().routes[2];
    QCOMPARE(list->item(2)->text(),
             QStringLiteral("3. ") + chosen.points.join(QStringLiteral("--")));
    for (const Edge& e : grid(3).edges) {
        const QString ecode = Graph::code(e.a) + Graph::code(e.b);
        const LineItem* line = form.drawing().findLine(ecode);
        QVERIFY(line);
        const bool onRoute = chosen.edges.contains(ecode);
        QCOMPARE(line->LineWidth(), onRoute ? 4 : 2);
        if (onRoute)
            QCOMPARE(line->LineColor(), AllRoutesDialog::colourOf(2));
    }
}

QTEST_MAIN(TestAllRoutes)
#include "tst_allroutes.moc"
