// The in-memory algorithms (Boost Graph): the graph they read from the store, their routes
// against the independent reference, their refusals and the all-pairs distances.
#include "database.h"
#include "dataset.h"
#include "memorysearch.h"
#include "projectgraph.h"
#include "searchfixture.h"
#include "shortestpaths.h"
#include "storetestsupport.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

using namespace fixture;

class TestMemorySearch : public QObject {
    Q_OBJECT

private slots:
    void algorithmsMatchReference();
    void graphReader();
    void graphReaderTexts_data();
    void graphReaderTexts();
    void aStarSettlesLess();
    void negativeLengths_data();
    void negativeLengths();
    void allPairsMatchDijkstra();
    void directedGraphsMatchNetworkx();
    void allPairsSizeLimit_data();
    void allPairsSizeLimit();
};

void TestMemorySearch::algorithmsMatchReference() {
    // Every choice gives the reference's total over a real route on the wave's random graphs;
    // where the end can only be reached over edges without a length, none reaches it.
    TempWorkDir dir;
    Database db;
    db.open();
    QRandomGenerator rng(20240611);
    int found = 0, noLength = 0;
    for (int round = 0; round < 150; ++round) {
        const RefGraph g = randomGraph(rng);
        const bool handEntered = round % 2 == 0;
        storeGraph(db, g);
        const std::vector<qint64> d = g.distances(handEntered);
        const std::vector<bool> reach = g.reachable();
        const bool reachable = d[g.end] != std::numeric_limits<qint64>::max();
        found += reachable;
        noLength += !reachable && reach[g.end];
        for (const SearchAlgorithm algorithm : InMemory) {
            const QString tag =
                QStringLiteral("round %1, %2").arg(round).arg(algorithmCaption(algorithm));
            const MemoryRun run = runMemory(db, algorithm, handEntered);
            // Not reached: as the wave tells it, apart or only over edges without a length.
            const MemorySearch::Outcome expected = reachable ? MemorySearch::Outcome::Found
                                                   : reach[g.end]
                                                       ? MemorySearch::Outcome::NoLength
                                                       : MemorySearch::Outcome::NotConnected;
            QVERIFY2(run.outcome == expected, qPrintable(tag));
            if (!reachable)
                continue;
            QVERIFY2(run.report.total == d[g.end], qPrintable(tag));
            QVERIFY2(isRealRoute(g, run.report, handEntered), qPrintable(tag));
            // The end point's rows, then the closing row, and nothing else in `path`.
            const QString endCode = g.code(g.end);
            QCOMPARE(pathRows(db, endCode).size(), run.report.edges.size() + 1);
            QCOMPARE(pathRows(db, endCode).back(), endCode + QLatin1Char('/') + endCode + endCode);
            QCOMPARE(count(db, QStringLiteral("select count(*) as n from path")),
                     qint64(run.report.edges.size() + 1));
        }
    }
    QVERIFY(found > 50);
    QVERIFY(noLength > 0);
}

void TestMemorySearch::graphReader() {
    // Connected edges with a length between two points of the project; of parallel edges the
    // shorter, in the place of the first.
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 4, 1, 4);
    addPoint(db, QStringLiteral("P2"), 500, 500); // a second P2: the first one counts
    addEdges(db, QStringLiteral("P1P2:9 P2P3:4 P1P2:5 P2P1:7 !P3P4:1 P3P4 2:P1P4:1 P1P9:1 P4P4:3"));
    const ProjectGraph g = readProjectGraph(db, ProjectId::User, LengthMode::HandEntered);
    QCOMPARE(g.codes, (QStringList{QStringLiteral("P1"), QStringLiteral("P2"), QStringLiteral("P3"),
                                   QStringLiteral("P4")}));
    QCOMPARE(g.places[1], QPoint(20, 0));
    QStringList edges;
    for (const ProjectGraph::Edge& e : g.edges)
        edges << QStringLiteral("%1:%2").arg(e.ecode).arg(e.length);
    QCOMPARE(edges, (QStringList{QStringLiteral("P1P2:5"), QStringLiteral("P2P3:4"),
                                 QStringLiteral("P4P4:3")}));
    // In the computed mode the column is lengthCal, filled by the recompute only.
    QVERIFY(readProjectGraph(db, ProjectId::User, LengthMode::Computed).edges.empty());
}

void TestMemorySearch::graphReaderTexts_data() {
    QTest::addColumn<QString>("code"); // a null text is stored as NULL

    QTest::newRow("commas and colons") << QStringLiteral("1,2:3");
    QTest::newRow("quotes and backslash") << QStringLiteral("'\"\\{}");
    QTest::newRow("Chinese") << QStringLiteral("北京,站");
    QTest::newRow("beyond the 16-bit plane") << QStringLiteral("\U0001F697:7");
    QTest::newRow("spaces at the end") << QStringLiteral("P2 ");
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("NULL reads empty") << QString();
}

void TestMemorySearch::graphReaderTexts() {
    // Codes as a store may hold them come back as they were, each edge between the points its
    // codes name; NULL coordinates read 0, edges without a length are left out, and a point
    // without edges is kept.
    QFETCH(QString, code);
    TempWorkDir dir;
    Database db;
    db.open();
    const QString other = code + QStringLiteral("x");
    const QString point = QStringLiteral("insert into points (dprid,Pcode,Px,Py) values (1,?,?,?)");
    db.exec(point, {code.isNull() ? QVariant() : QVariant(code), 3, QVariant()});
    db.exec(point, {QStringLiteral("P2"), -5, 7});
    db.exec(point, {other, QVariant(), QVariant()});
    const QString edge = QStringLiteral(
        "insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length) values (1,?,?,?,TRUE,?)");
    const QVariant stored = code.isNull() ? QVariant() : QVariant(code);
    db.exec(edge,
            {code.isNull() ? QVariant() : QVariant(code + code), stored, QStringLiteral("P2"), 11});
    db.exec(edge, {QStringLiteral("no length"), QStringLiteral("P2"), other, QVariant()});
    db.exec(edge, {QStringLiteral("E,3:"), other, stored, 6});
    db.exec(edge, {QStringLiteral("absent"), stored, QStringLiteral("P9"), 1});

    const ProjectGraph g = readProjectGraph(db, ProjectId::User, LengthMode::HandEntered);
    QCOMPARE(g.codes, (QStringList{code.isNull() ? QString() : code, QStringLiteral("P2"), other}));
    QCOMPARE(g.places, (std::vector<QPoint>{QPoint(3, 0), QPoint(-5, 7), QPoint(0, 0)}));
    QStringList edges;
    for (const ProjectGraph::Edge& e : g.edges)
        edges << QStringLiteral("%1 %2-%3:%4").arg(e.ecode).arg(e.a).arg(e.b).arg(e.length);
    QCOMPARE(edges, (QStringList{QStringLiteral("%1 0-1:11").arg(code + code),
                                 QStringLiteral("E,3: 2-0:6")}));
    QCOMPARE(g.indexOf(other), 2);
}

void TestMemorySearch::aStarSettlesLess() {
    TempWorkDir dir;
    Database db;
    db.open();
    // Geometric graphs with computed lengths: the same total, never more points settled.
    QRandomGenerator rng(77);
    int fewer = 0;
    for (int round = 0; round < 40; ++round) {
        RefGraph g;
        const int n = 60;
        for (int i = 0; i < n; ++i)
            g.xy.emplace_back(rng.bounded(1000), rng.bounded(1000));
        for (int a = 0; a < n; ++a)
            for (int b = a + 1; b < n; ++b) {
                const double dx = g.xy[a].first - g.xy[b].first;
                const double dy = g.xy[a].second - g.xy[b].second;
                if (dx * dx + dy * dy < 250 * 250)
                    g.edges.push_back({a, b, true, 1});
            }
        g.begin = 0;
        g.end = 1;
        storeGraph(db, g);
        const MemoryRun dijkstra = runMemory(db, SearchAlgorithm::Dijkstra, false);
        const MemoryRun aStar = runMemory(db, SearchAlgorithm::AStar, false);
        QCOMPARE(aStar.outcome, dijkstra.outcome);
        QCOMPARE(aStar.report.total, dijkstra.report.total);
        QVERIFY(aStar.settled <= dijkstra.settled);
        fewer += aStar.settled < dijkstra.settled;
    }
    QVERIFY(fewer > 20);

    // Hand-entered lengths far below the distances: a detour of length 2 over a far point beats
    // the straight edge of 100.
    clearProject(db);
    addPoint(db, QStringLiteral("P1"), 0, 0, true);
    addPoint(db, QStringLiteral("P2"), 100, 0, false, true);
    addPoint(db, QStringLiteral("P3"), 0, 1000);
    addEdges(db, QStringLiteral("P1P2:100 P1P3:1 P2P3:1"));
    QCOMPARE(runMemory(db, SearchAlgorithm::AStar, true).report.message(),
             QStringLiteral("总长度：2\n\rP1--P3--P2"));
}

void TestMemorySearch::negativeLengths_data() {
    QTest::addColumn<QString>("edges");
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QString>("answer"); // the refusal, or the report's message

    // No algorithm points to another: each says that no route is the shortest.
    const QString chain = QStringLiteral("P1P2:4 P2P3:-1 P3P4:2");
    const QString noShortest = NoShortest.arg(QStringLiteral("P2P3"), QStringLiteral("-1"));
    for (const SearchAlgorithm a : InMemory)
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(" names the edge")))
            << chain << int(a) << noShortest;
    // Beyond the end, still reachable from the start: no route is the shortest either.
    QTest::newRow("Bellman-Ford, negative edge past the end")
        << QStringLiteral("P1P4:3 P1P2:4 P2P3:-1") << int(SearchAlgorithm::BellmanFord)
        << noShortest;
    // A length of zero is no negative length.
    for (const SearchAlgorithm a : InMemory)
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(", zero length")))
            << QStringLiteral("P1P2:4 P2P3:0 P3P4:2") << int(a)
            << QStringLiteral("总长度：6\n\rP1--P2--P3--P4");
    // Out of the start's reach: the single-source algorithms answer as without it.
    // One-way: a negative length is no cycle by itself. Bellman-Ford, Floyd and Johnson route
    // over it; Dijkstra and A*, which take the nearest point as final, cannot.
    const QString oneWay = QStringLiteral("P1P2:4 >P2P3:-1 P3P4:2 P1P3:4");
    for (const SearchAlgorithm a :
         {SearchAlgorithm::BellmanFord, SearchAlgorithm::Floyd, SearchAlgorithm::Johnson})
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(", negative one-way edge")))
            << oneWay << int(a) << QStringLiteral("总长度：5\n\rP1--P2--P3--P4");
    for (const SearchAlgorithm a : {SearchAlgorithm::Dijkstra, SearchAlgorithm::AStar})
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(", negative one-way edge")))
            << oneWay << int(a)
            << QStringLiteral("单向边 P2P3 的长度为负（-1）：%1不能处理负的边长，求出的路线不一定"
                              "最短。请改用Bellmanford算法、Floyd算法或Johnson算法。")
                   .arg(algorithmCaption(a));
    // A one-way cycle whose length is negative: every algorithm names it, from its first point.
    const QString cycle = QStringLiteral("P1P2:1 >P3P5:-4 >P2P3:2 >P5P2:1 P3P4:1");
    for (const SearchAlgorithm a : InMemory)
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(", negative cycle")))
            << cycle << int(a)
            << QStringLiteral("单向边 P2P3、P3P5、P5P2 组成回路 P2→P3→P5→P2，总长为负（-1）：沿这个"
                              "回路一圈圈走下去，路程可以无限缩短，不存在最短路。");
    // A negative two-way edge in a graph with one-way edges stays a cycle by itself.
    for (const SearchAlgorithm a : InMemory)
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(", two-way among one-way")))
            << QStringLiteral("P1P2:4 P2P3:-1 >P3P4:2") << int(a) << noShortest;
    const QString apart = QStringLiteral("P1P4:3 P5P6:-1");
    for (const SearchAlgorithm a :
         {SearchAlgorithm::Dijkstra, SearchAlgorithm::AStar, SearchAlgorithm::BellmanFord})
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(", unreachable")))
            << apart << int(a) << QStringLiteral("总长度：3\n\rP1--P4");
}

void TestMemorySearch::negativeLengths() {
    QFETCH(QString, edges);
    QFETCH(int, algorithm);
    QFETCH(QString, answer);
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 6, 1, 4);
    addEdges(db, edges);
    const MemoryRun run = runMemory(db, SearchAlgorithm(algorithm), true);
    if (run.outcome == MemorySearch::Outcome::Refused) {
        QCOMPARE(run.refusal, answer);
        QCOMPARE(count(db, QStringLiteral("select count(*) as n from path")), 0);
    } else {
        QCOMPARE(run.outcome, MemorySearch::Outcome::Found);
        QCOMPARE(run.report.message(), answer);
    }
}

void TestMemorySearch::allPairsMatchDijkstra() {
    TempWorkDir dir;
    Database db;
    db.open();
    QRandomGenerator rng(4242);
    for (int round = 0; round < 30; ++round) {
        RefGraph g = randomGraph(rng);
        storeGraph(db, g);
        const ProjectGraph graph = readProjectGraph(db, ProjectId::User, LengthMode::HandEntered);
        const std::optional<DistanceMatrix> floyd = floydDistances(graph);
        const std::optional<DistanceMatrix> johnson = johnsonDistances(graph);
        QVERIFY(floyd && johnson);
        QCOMPARE(floyd->cells, johnson->cells);
        for (int from = 0; from < graph.pointCount(); ++from)
            for (int to = 0; to < graph.pointCount(); ++to) {
                const QString tag =
                    QStringLiteral("round %1, %2 to %3").arg(round).arg(from).arg(to);
                QVERIFY2(floyd->at(from, to) ==
                             dijkstraRoutes(graph, from, to).distance[size_t(to)],
                         qPrintable(tag));
                // The route read back from the matrix has the matrix's length.
                const std::optional<Route> route = routeFromMatrix(graph, *floyd, from, to);
                QVERIFY2(route.has_value() == (floyd->at(from, to) != NoDistance), qPrintable(tag));
                if (!route)
                    continue;
                qint64 sum = 0;
                for (size_t i = 0; i < route->edges.size(); ++i) {
                    const ProjectGraph::Edge& e = graph.edges[size_t(route->edges[i])];
                    QVERIFY(QSet<int>({e.a, e.b}) ==
                            QSet<int>({route->points[i], route->points[i + 1]}));
                    sum += e.length;
                }
                QVERIFY2(sum == floyd->at(from, to), qPrintable(tag));
            }
    }
}

void TestMemorySearch::directedGraphsMatchNetworkx() {
    // The random graphs of tools/onewaygraphs.py, one-way and two-way edges mixed, negative
    // one-way lengths among them: every algorithm that can walk them gives networkx's totals over
    // routes along the edges' directions, the all-pairs distances from the start included; the
    // others refuse; a cycle of negative length is found, real, and named.
    TempWorkDir dir;
    Database db;
    db.open();
    const std::vector<DirectedCase> cases = directedCases();
    int found = 0, refusedOneWay = 0, refusedCycle = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const DirectedCase& c = cases[i];
        const std::vector<bool> reach = c.reachable();
        bool reachesNegative = false;
        for (const DirectedCase::Edge& e : c.edges)
            reachesNegative = reachesNegative || (e.length < 0 && reach[size_t(e.a)]);
        const bool plain = c.kind == QStringLiteral("plain");
        const QString caseTag = QStringLiteral("case %1 (%2)").arg(i).arg(c.kind);

        storeDirectedCase(db, c, c.begin == 0 ? 1 : 0);
        const ProjectGraph graph = readProjectGraph(db, ProjectId::User, LengthMode::HandEntered);
        QVERIFY2(graph.directed == std::any_of(c.edges.begin(), c.edges.end(),
                                               [](const auto& e) { return e.oneway; }),
                 qPrintable(caseTag));
        const std::optional<Route> cycle = negativeCycle(graph, c.begin);
        QVERIFY2(cycle.has_value() == c.cycle, qPrintable(caseTag));
        if (cycle) {
            // A closed walk along the edges' directions, shorter than nothing.
            QCOMPARE(cycle->points.size(), cycle->edges.size() + 1);
            QCOMPARE(cycle->points.front(), cycle->points.back());
            qint64 total = 0;
            for (size_t k = 0; k < cycle->edges.size(); ++k) {
                const ProjectGraph::Edge& e = graph.edges[size_t(cycle->edges[k])];
                const int from = cycle->points[k], to = cycle->points[k + 1];
                QVERIFY2((e.a == from && e.b == to) || (!e.oneway && e.b == from && e.a == to),
                         qPrintable(caseTag));
                total += e.length;
            }
            QVERIFY2(total < 0, qPrintable(caseTag));
        } else if (!c.cycleAnywhere) {
            for (const bool floyd : {true, false}) {
                const std::optional<DistanceMatrix> m =
                    floyd ? floydDistances(graph) : johnsonDistances(graph);
                QVERIFY2(m.has_value(), qPrintable(caseTag));
                for (int p = 0; p < c.pointCount(); ++p)
                    QVERIFY2(m->at(c.begin, p) == c.distances[size_t(p)].value_or(NoDistance),
                             qPrintable(caseTag + QStringLiteral(" to %1").arg(c.code(p))));
            }
        }

        for (const int end : c.ends()) {
            storeDirectedCase(db, c, end);
            const std::optional<qint64> d = c.distances[size_t(end)];
            for (const SearchAlgorithm algorithm : InMemory) {
                const QString tag =
                    caseTag +
                    QStringLiteral(", to %1, %2").arg(c.code(end), algorithmCaption(algorithm));
                const MemoryRun run = runMemory(db, algorithm, true);
                const bool nearestFirst =
                    algorithm == SearchAlgorithm::Dijkstra || algorithm == SearchAlgorithm::AStar;
                const bool allPairs =
                    algorithm == SearchAlgorithm::Floyd || algorithm == SearchAlgorithm::Johnson;
                const bool cycleRefused =
                    allPairs ? c.cycleAnywhere : c.cycle && (nearestFirst || reach[size_t(end)]);
                if (cycleRefused) {
                    QVERIFY2(run.outcome == MemorySearch::Outcome::Refused &&
                                 run.refusal.contains(QStringLiteral("组成回路")),
                             qPrintable(tag + run.refusal));
                    ++refusedCycle;
                } else if (nearestFirst && reachesNegative) {
                    QVERIFY2(run.outcome == MemorySearch::Outcome::Refused &&
                                 run.refusal.contains(QStringLiteral("不能处理负的边长")),
                             qPrintable(tag + run.refusal));
                    ++refusedOneWay;
                } else if (!d) {
                    QVERIFY2(run.outcome == MemorySearch::Outcome::NotConnected,
                             qPrintable(tag + run.refusal));
                } else {
                    QVERIFY2(run.outcome == MemorySearch::Outcome::Found,
                             qPrintable(tag + run.refusal));
                    QVERIFY2(
                        run.report.total == *d,
                        qPrintable(tag +
                                   QStringLiteral(": %1, not %2").arg(run.report.total).arg(*d)));
                    QVERIFY2(isDirectedRoute(c, end, run.report), qPrintable(tag));
                    found += plain ? 0 : 1;
                }
            }
        }
    }
    // Routes over negative one-way edges are found, and both kinds of refusal are met.
    QVERIFY(found > 50);
    QVERIFY(refusedOneWay > 20);
    QVERIFY(refusedCycle > 20);
}

void TestMemorySearch::allPairsSizeLimit_data() {
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("runs");

    QTest::newRow("Floyd at its limit") << int(SearchAlgorithm::Floyd) << FloydPointLimit << true;
    QTest::newRow("Floyd one beyond")
        << int(SearchAlgorithm::Floyd) << FloydPointLimit + 1 << false;
    QTest::newRow("Johnson at its limit")
        << int(SearchAlgorithm::Johnson) << JohnsonPointLimit << true;
    QTest::newRow("Johnson one beyond")
        << int(SearchAlgorithm::Johnson) << JohnsonPointLimit + 1 << false;
}

void TestMemorySearch::allPairsSizeLimit() {
    QFETCH(int, algorithm);
    QFETCH(int, points);
    QFETCH(bool, runs);

    TempWorkDir dir;
    Database db;
    db.open();
    {
        Transaction transaction(db);
        addPoints(db, points, 1, 2);
        addEdges(db, QStringLiteral("P1P2:1"));
        transaction.commit();
    }
    const SearchAlgorithm a = SearchAlgorithm(algorithm);
    const MemoryRun run = runMemory(db, a, true);
    if (runs) {
        QCOMPARE(run.outcome, MemorySearch::Outcome::Found);
        QCOMPARE(run.report.total, 1);
        QCOMPARE(run.settled, points);
    } else {
        QCOMPARE(run.outcome, MemorySearch::Outcome::Refused);
        QCOMPARE(run.refusal,
                 QStringLiteral("项目有 %1 个质点，%2最多处理 %3 个质点（再多计算会超过约两秒），"
                                "没有运行。请改用Dijkstra算法。")
                     .arg(points)
                     .arg(algorithmCaption(a))
                     .arg(points - 1));
        QCOMPARE(count(db, QStringLiteral("select count(*) as n from path")), 0);
        QCOMPARE(runMemory(db, SearchAlgorithm::Dijkstra, true).report.total, 1);
    }
}

QTEST_MAIN(TestMemorySearch)
#include "tst_memorysearch.moc"
