// The wave search on the store: the connectivity check, the wave against an independent
// shortest-path computation and against the search as it was, the iterations the server runs
// itself, and the computed lengths the search reads.
#include "connectivity.h"
#include "database.h"
#include "dataset.h"
#include "lengthcalc.h"
#include "searchfixture.h"
#include "storeerror.h"
#include "storetestsupport.h"
#include "transaction.h"
#include "wavesearch.h"
#include "wavestatements.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTest>
#include <QThread>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace fixture;

namespace {

// Runs CheckConnected on a thread of its own with a small stack.
class SmallStackCheck final : public QThread {
public:
    SmallStackCheck(QString fileName, QString begin, QString end)
        : m_fileName(std::move(fileName)), m_begin(std::move(begin)), m_end(std::move(end)) {
        setStackSize(512 * 1024);
    }
    bool connected = false;
    QString failure;

protected:
    void run() override {
        try {
            Database db(m_fileName);
            DataSet fill(db), walk(db);
            connected = CheckConnected(db, fill, walk, ProjectId::User, m_begin, m_end);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }

private:
    QString m_fileName, m_begin, m_end;
};

// ---- the search as it was: every iteration subtracts the minimum from every frontier edge ----

// What the search leaves in the tables of project 1.
struct WaveTables {
    QHash<QString, int> pointStatus;
    QList<std::pair<int, QVariant>> edges; // status, lengthDy; by id
    QStringList endRows;
    QHash<QString, QStringList> rows; // the other points' path rows

    bool operator==(const WaveTables&) const = default;
};

WaveTables storedTables(Database& db, const QString& endCode) {
    WaveTables t;
    DataSet query(db);
    query.open(QStringLiteral("select pcode, status from points where dprid=1 order by id"));
    for (query.first(); !query.eof(); query.next())
        t.pointStatus[query.text(QStringLiteral("pcode"))] =
            query.integer(QStringLiteral("status"));
    query.open(QStringLiteral("select status, lengthDy from edges where dprid=1 order by id"));
    for (query.first(); !query.eof(); query.next())
        t.edges.append(
            {query.integer(QStringLiteral("status")), query.value(QStringLiteral("lengthDy"))});
    query.open(QStringLiteral("select distinct pcode from path"));
    for (query.first(); !query.eof(); query.next()) {
        const QString pcode = query.text(QStringLiteral("pcode"));
        if (pcode == endCode)
            t.endRows = pathRows(db, pcode);
        else
            t.rows[pcode] = pathRows(db, pcode);
    }
    return t;
}

// Runs the wave as it was on the project's rows, in memory, in the store's order, and gives the
// tables it left; the rows of the points other than the end are the last edge of their routes.
WaveTables subtractionReference(Database& db, const QString& lengthColumn) {
    struct Edge {
        QString ecode, p1, p2;
        bool relation;
        QVariant dy; // NULL or a number
        int status = 0;
    };
    DataSet query(db);
    QString begin, end;
    query.open(
        QStringLiteral("select pcode from points where dprid=1 and isbegin=TRUE order by id"));
    begin = query.text(QStringLiteral("pcode"));
    query.open(QStringLiteral("select pcode from points where dprid=1 and isend=TRUE order by id"));
    end = query.text(QStringLiteral("pcode"));

    WaveTables t;
    query.open(QStringLiteral("select pcode from points where dprid=1 order by id"));
    for (query.first(); !query.eof(); query.next())
        t.pointStatus[query.text(QStringLiteral("pcode"))] = 0;
    std::vector<Edge> edges;
    query.open(QStringLiteral("select ecode, pcode1, pcode2, Relation, ") + lengthColumn +
               QStringLiteral(" as len from edges where dprid=1 order by id"));
    for (query.first(); !query.eof(); query.next())
        edges.push_back({query.text(QStringLiteral("ecode")), query.text(QStringLiteral("pcode1")),
                         query.text(QStringLiteral("pcode2")),
                         query.boolean(QStringLiteral("Relation")),
                         query.value(QStringLiteral("len"))});

    QHash<QString, QStringList> route;
    auto incident = [&](const QString& c) {
        for (Edge& e : edges)
            if (e.relation && (e.p1 == c || e.p2 == c) && e.status < 2)
                ++e.status;
    };
    auto unreached = [&](const QString& c) { return t.pointStatus.value(c, -1) == 0; };
    auto onFrontier = [](const Edge& e) { return e.relation && e.status == 1 && !e.dy.isNull(); };

    if (begin == end) {
        t.endRows = QStringList{end + QLatin1Char('/') + end + end};
    } else {
        t.pointStatus[begin] = 2;
        incident(begin);
        for (bool going = true; going;) {
            std::optional<qint64> minimum;
            for (const Edge& e : edges)
                if (onFrontier(e) && (!minimum || e.dy.toLongLong() < *minimum))
                    minimum = e.dy.toLongLong();
            if (!minimum)
                break; // stuck
            std::vector<Edge*> arrived;
            for (Edge& e : edges)
                if (onFrontier(e)) {
                    e.dy = e.dy.toLongLong() - *minimum;
                    if (e.dy.toLongLong() == 0)
                        arrived.push_back(&e);
                }
            for (const Edge* e : arrived)
                if (e->p1 == end || e->p2 == end) {
                    const QString previous = e->p1 != end ? e->p1 : e->p2;
                    t.endRows = route.value(previous) << previous + QLatin1Char('/') + e->ecode
                                                      << end + QLatin1Char('/') + end + end;
                    going = false;
                    break;
                }
            for (Edge* e : going ? arrived : std::vector<Edge*>{}) {
                QString reached, previous;
                if (unreached(e->p1)) {
                    reached = e->p1;
                    previous = e->p2;
                } else if (unreached(e->p2)) {
                    reached = e->p2;
                    previous = e->p1;
                } else {
                    if (e->status == 1)
                        e->status = 2;
                    continue;
                }
                t.pointStatus[reached] = 2;
                route[reached] = route.value(previous) << previous + QLatin1Char('/') + e->ecode;
                t.rows[reached] = QStringList{route[reached].back()};
                incident(reached);
            }
        }
    }
    for (const Edge& e : edges)
        t.edges.append({e.status, e.dy});
    return t;
}

// The tables the search left equal the ones the subtraction leaves.
void compareWithSubtraction(Database& db, bool handEntered, const QString& tag) {
    DataSet query(db);
    query.open(QStringLiteral("select pcode from points where dprid=1 and isend=TRUE order by id"));
    const QString end = query.text(QStringLiteral("pcode"));
    const WaveTables stored = storedTables(db, end);
    const WaveTables reference = subtractionReference(
        db, handEntered ? QStringLiteral("length") : QStringLiteral("lengthCal"));
    QVERIFY2(stored.pointStatus == reference.pointStatus, qPrintable(tag));
    for (int i = 0; i < reference.edges.size(); ++i) {
        QVERIFY2(stored.edges[i].first == reference.edges[i].first,
                 qPrintable(tag + QStringLiteral(" status of edge %1").arg(i)));
        QVERIFY2(stored.edges[i].second.isNull() == reference.edges[i].second.isNull() &&
                     stored.edges[i].second.toLongLong() == reference.edges[i].second.toLongLong(),
                 qPrintable(tag + QStringLiteral(" lengthDy of edge %1").arg(i)));
    }
    QCOMPARE(stored.edges.size(), reference.edges.size());
    QCOMPARE(stored.endRows, reference.endRows);
    QCOMPARE(stored.rows, reference.rows);
}

// Watches nothing; a watched wave runs each of its statements from the program.
class QuietObserver final : public WaveObserver {
public:
    void arrivalsFound(qint64, const std::vector<WaveArrival>&) override {}
    void stageRan(WaveStage, const QString&, qint64) override {}
    void pointReached(const QString&, const WaveArrival*) override {}
    void edgeLeft(qint64) override {}
    void iterationDone(qint64) override {}
};

// Every row the wave writes, in the order the engine holds it.
QStringList waveRows(Database& db) {
    QStringList rows;
    DataSet query(db);
    const QStringList reads{
        // A server numbers the rows on from the last search: their order is compared. The
        // table's name picks its own id, not the column answered as 0 (which would leave the
        // rows in the order they lie in the table, which a server's vacuum changes).
        QStringLiteral("select 'p' as t, 0 as id, pcode as a, subpcode as b, ecode as c from path"
                       " order by path.id"),
        QStringLiteral("select 't' as t, 0 as id, pcode as a, subpcode as b, ecode as c from"
                       " pathties order by pathties.id"),
        QStringLiteral("select 'n' as t, id, pcode as a, status as b, '' as c from points"
                       " order by id"),
        QStringLiteral("select 'e' as t, id, status as a, lengthDy as b, '' as c from edges"
                       " order by id")};
    for (const QString& read : reads) {
        query.open(read);
        for (query.first(); !query.eof(); query.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5")
                        .arg(query.text(QStringLiteral("t")), query.text(QStringLiteral("id")),
                             query.text(QStringLiteral("a")), query.text(QStringLiteral("b")),
                             query.text(QStringLiteral("c")));
    }
    return rows;
}

} // namespace

class TestWave : public QObject {
    Q_OBJECT

private slots:
    void connectivity_data();
    void connectivity();
    void floodSurvivesLongChain();
    void oneWaySearch_data();
    void oneWaySearch();
    void waveMatchesReference();
    void directedGraphsMatchNetworkx();
    void waveLeavesWhatSubtractionLeft_data();
    void waveLeavesWhatSubtractionLeft();
    void storeIterationsLeaveTheStatementsTables();
    void storeGainsWaveFunction();
    void storeReplacesOlderWaveFunction_data();
    void storeReplacesOlderWaveFunction();
    void commandInsideTransactionJoinsIt();
    void lengthsWrittenOnlyWhereTheyChange_data();
    void lengthsWrittenOnlyWhereTheyChange();
};

void TestWave::connectivity_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("edges");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<bool>("connected");

    QTest::newRow("chain") << 5 << "P1P2 P2P3 P3P4 P4P5" << 1 << 5 << true;
    QTest::newRow("chain from the middle") << 5 << "P1P2 P2P3 P3P4 P4P5" << 3 << 1 << true;
    QTest::newRow("other component") << 4 << "P1P2 P3P4" << 1 << 4 << false;
    QTest::newRow("end touched by no edge") << 3 << "P1P2" << 1 << 3 << false;
    QTest::newRow("start touched by no edge") << 3 << "P2P3" << 1 << 3 << false;
    QTest::newRow("start and end both untouched") << 3 << "" << 1 << 3 << false;
    QTest::newRow("cycles") << 6 << "P1P2 P2P3 P3P1 P3P4 P4P5 P5P3 P5P6" << 1 << 6 << true;
    QTest::newRow("cycle beside the end") << 5 << "P1P2 P2P3 P3P1 P4P5" << 1 << 5 << false;
    QTest::newRow("two edges, same pair") << 3 << "P1P2 P1P2 P2P3" << 1 << 3 << true;
    QTest::newRow("relation false") << 3 << "P1P2 !P2P3" << 1 << 3 << false;
    QTest::newRow("other project") << 3 << "P1P2 2:P2P3" << 1 << 3 << false;
    QTest::newRow("self-loop at start") << 3 << "P1P1 P1P2 P2P3" << 1 << 3 << true;
    QTest::newRow("self-loop at start, apart") << 4 << "P1P1 P1P2 P3P4" << 1 << 4 << false;
    QTest::newRow("self-loop at start only") << 2 << "P1P1 P2P2" << 1 << 2 << false;
    QTest::newRow("start is end") << 3 << "P1P2 P2P3" << 2 << 2 << true;
}

void TestWave::connectivity() {
    QFETCH(int, points);
    QFETCH(QString, edges);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(bool, connected);

    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, points, begin, end);
    addEdges(db, edges);
    DataSet fill(db), walk(db);
    const QString b = QStringLiteral("P%1").arg(begin), e = QStringLiteral("P%1").arg(end);
    QCOMPARE(CheckConnected(db, fill, walk, ProjectId::User, b, e), connected);

    // islink holds the project's connected edges only; every row the start reaches reads the
    // start code at both ends.
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from islink")),
             count(db, QStringLiteral("select count(*) as n from edges where dprid=1 and "
                                      "Relation=TRUE")));
    QCOMPARE(count(db,
                   QStringLiteral("select count(*) as n from islink where (pa=? or pb=?) and"
                                  " not (pa=? and pb=?)"),
                   {b, b, b, b}),
             0);
    if (connected && begin != end)
        QCOMPARE(count(db, QStringLiteral("select count(*) as n from islink where pa=? or pb=?"),
                       {e, e}),
                 0);
}

void TestWave::floodSurvivesLongChain() {
    // A recursive flood on this chain needs one frame per point: far beyond the small stack.
    constexpr int n = 6000;
    TempWorkDir dir;
    {
        Database db;
        db.open();
        Transaction transaction(db);
        for (int i = 1; i <= n; ++i) {
            addPoint(db, QStringLiteral("P%1").arg(i));
            if (i > 1)
                addEdge(db, QStringLiteral("P%1").arg(i - 1), QStringLiteral("P%1").arg(i), 1);
        }
        addPoint(db, QStringLiteral("P%1").arg(n + 1));
        transaction.commit();
    }
    for (const auto& [end, connected] : {std::pair{n, true}, std::pair{n + 1, false}}) {
        SmallStackCheck check(dir.store(), QStringLiteral("P1"), QStringLiteral("P%1").arg(end));
        check.start();
        QVERIFY(check.wait());
        QCOMPARE(check.failure, QString());
        QCOMPARE(check.connected, connected);
    }
}

void TestWave::oneWaySearch_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("edges"); // ">" marks a one-way edge, from its first point
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("answer"); // the report's message; empty: not connected

    QTest::newRow("along a one-way edge") << 2 << ">P1P2:1" << 1 << 2 << "总长度：1\n\rP1--P2";
    QTest::newRow("against it") << 2 << ">P1P2:1" << 2 << 1 << "";
    QTest::newRow("against it, from beyond") << 3 << "P2P3:1 >P1P2:1" << 3 << 1 << "";
    // The start is the far end of the shorter edge: the wave must not enter it there.
    QTest::newRow("shorter edge leaves the start the wrong way")
        << 3 << "P1P2:2 P2P3:2 >P3P1:1" << 1 << 3 << "总长度：4\n\rP1--P2--P3";
    QTest::newRow("detour around a one-way street")
        << 4 << "P1P2:1 >P2P3:1 P1P4:5 P4P3:5" << 3 << 1 << "总长度：10\n\rP3--P4--P1";
    QTest::newRow("with the one-way street")
        << 4 << "P1P2:1 >P2P3:1 P1P4:5 P4P3:5" << 1 << 3 << "总长度：2\n\rP1--P2--P3";
    // The end is also the far end of an edge whose first point the start does not reach.
    QTest::newRow("end entered by an unreached one-way edge")
        << 3 << "P1P2:1 >P3P2:1" << 1 << 2 << "总长度：1\n\rP1--P2";
    QTest::newRow("one-way round a cycle")
        << 3 << ">P1P2:1 >P2P3:1 >P3P1:1" << 2 << 1 << "总长度：2\n\rP2--P3--P1";
    // A two-way edge beside a shorter one-way one between the same points.
    QTest::newRow("parallel, with the one-way one")
        << 2 << "P1P2:5 >P2P1:1" << 2 << 1 << "总长度：1\n\rP2--P1";
    QTest::newRow("parallel, against the one-way one")
        << 2 << "P1P2:5 >P2P1:1" << 1 << 2 << "总长度：5\n\rP1--P2";
}

void TestWave::oneWaySearch() {
    // The connectivity check, the wave and every in-memory algorithm go along one-way edges and
    // never against them.
    QFETCH(int, points);
    QFETCH(QString, edges);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(QString, answer);
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, points, begin, end);
    addEdges(db, edges);
    const EngineRun wave = runEngine(db, true);
    QCOMPARE(wave.connected, !answer.isEmpty());
    if (wave.connected) {
        QCOMPARE(wave.step, WaveSearch::Step::Arrived);
        QCOMPARE(wave.report.message(), answer);
    }
    for (const SearchAlgorithm algorithm : InMemory) {
        const MemoryRun run = runMemory(db, algorithm, true);
        const QString tag = algorithmCaption(algorithm);
        if (answer.isEmpty()) {
            QVERIFY2(run.outcome == MemorySearch::Outcome::NotConnected, qPrintable(tag));
            continue;
        }
        QVERIFY2(run.outcome == MemorySearch::Outcome::Found, qPrintable(tag + run.refusal));
        QCOMPARE(run.report.message(), answer);
    }
}

void TestWave::directedGraphsMatchNetworkx() {
    // The random graphs of tools/onewaygraphs.py, one-way and two-way edges mixed: the
    // connectivity check agrees with reachability along the edges' directions, and where the
    // lengths are not negative the wave's total is networkx's over a route along them.
    TempWorkDir dir;
    Database db;
    db.open();
    int arrived = 0, apart = 0;
    const std::vector<DirectedCase> cases = directedCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const DirectedCase& c = cases[i];
        const std::vector<bool> reach = c.reachable();
        for (const int end : c.ends()) {
            const QString tag =
                QStringLiteral("case %1 (%2), to %3").arg(i).arg(c.kind, c.code(end));
            storeDirectedCase(db, c, end);
            if (c.kind != QStringLiteral("plain")) {
                DataSet fill(db), walk(db);
                QVERIFY2(CheckConnected(db, fill, walk, ProjectId::User, c.code(c.begin),
                                        c.code(end)) == reach[size_t(end)],
                         qPrintable(tag));
                apart += reach[size_t(end)] ? 0 : 1;
                continue;
            }
            const EngineRun run = runEngine(db, true);
            QVERIFY2(run.connected == reach[size_t(end)], qPrintable(tag));
            QVERIFY2(run.connected == c.distances[size_t(end)].has_value(), qPrintable(tag));
            if (!run.connected) {
                ++apart;
                continue;
            }
            ++arrived;
            QVERIFY2(run.step == WaveSearch::Step::Arrived, qPrintable(tag));
            QVERIFY2(run.report.total == *c.distances[size_t(end)],
                     qPrintable(tag + QStringLiteral(": %1").arg(run.report.total)));
            QVERIFY2(isDirectedRoute(c, end, run.report), qPrintable(tag));
        }
    }
    QVERIFY(arrived > 100);
    QVERIFY(apart > 10);
}

void TestWave::waveMatchesReference() {
    TempWorkDir dir;
    Database db;
    db.open();
    QRandomGenerator rng(20240611);
    int arrived = 0, stuck = 0, apart = 0;
    for (int round = 0; round < 300; ++round) {
        const RefGraph g = randomGraph(rng);
        const bool handEntered = round % 2 == 0;
        storeGraph(db, g);
        const QString tag = QStringLiteral("round %1").arg(round);
        const EngineRun run = runEngine(db, handEntered);

        const std::vector<bool> reach = g.reachable();
        QVERIFY2(run.connected == reach[g.end], qPrintable(tag));
        QCOMPARE(count(db, QStringLiteral("select count(*) as n from islink")), 0);
        if (!run.connected) {
            ++apart;
            continue;
        }
        compareWithSubtraction(db, handEntered, tag);
        if (QTest::currentTestFailed())
            return;
        const std::vector<qint64> d = g.distances(handEntered);
        const bool finite = d[g.end] != std::numeric_limits<qint64>::max();
        QVERIFY2((run.step == WaveSearch::Step::Arrived) == finite, qPrintable(tag));
        if (!finite) {
            ++stuck;
            continue;
        }
        ++arrived;

        // The route is a path over connected edges from start to end, and its total is both
        // the sum of its edges and the shortest distance.
        const RouteReport& r = run.report;
        QCOMPARE(r.points.size(), r.edges.size() + 1);
        QCOMPARE(r.points.front(), g.code(g.begin));
        QCOMPARE(r.points.back(), g.code(g.end));
        qint64 sum = 0;
        for (int i = 0; i < r.edges.size(); ++i) {
            bool found = false;
            for (const RefEdge& e : g.edges) {
                const QString ecode = g.code(e.a) + g.code(e.b);
                if (ecode != r.edges[i] || !e.relation)
                    continue;
                const QSet<QString> ends{g.code(e.a), g.code(e.b)};
                QVERIFY2(ends == (QSet<QString>{r.points[i], r.points[i + 1]}), qPrintable(tag));
                sum += *g.lengthOf(e, handEntered);
                found = true;
            }
            QVERIFY2(found, qPrintable(tag + QStringLiteral(" edge ") + r.edges[i]));
        }
        QCOMPARE(r.total, sum);
        QVERIFY2(r.total == d[g.end], qPrintable(tag));

        // What the search leaves: reached points with a shortest route each, the end point
        // unreached with its one route and closing row.
        const QString endCode = g.code(g.end);
        QCOMPARE(pathRows(db, endCode).size(), r.edges.size() + 1);
        QCOMPARE(pathRows(db, endCode).back(), endCode + QLatin1Char('/') + endCode + endCode);
        QCOMPARE(pointStatus(db, endCode), 0);
        QCOMPARE(pointStatus(db, g.code(g.begin)), 2);
        QVERIFY(pathRows(db, g.code(g.begin)).isEmpty());
        for (int p = 0; p < int(g.xy.size()); ++p) {
            if (p == g.end || p == g.begin)
                continue;
            const int status = pointStatus(db, g.code(p));
            const QStringList rows = pathRows(db, g.code(p));
            if (d[p] < d[g.end])
                QVERIFY2(status == 2, qPrintable(tag + QStringLiteral(" ") + g.code(p)));
            if (d[p] > d[g.end])
                QVERIFY2(status == 0, qPrintable(tag + QStringLiteral(" ") + g.code(p)));
            QVERIFY2(rows.isEmpty() == (status == 0), qPrintable(tag));
            if (status == 2) {
                // A reached point keeps the edge by which the wave came; followed back to the
                // start, those edges make a shortest route.
                QVERIFY2(rows.size() == 1, qPrintable(tag + QStringLiteral(" ") + g.code(p)));
                qint64 pointSum = 0;
                QString at = g.code(p);
                for (int hops = 0; at != g.code(g.begin) && hops <= int(g.xy.size()); ++hops) {
                    const QStringList back = pathRows(db, at);
                    QVERIFY2(back.size() == 1, qPrintable(tag + QStringLiteral(" ") + at));
                    const QString ecode = back.front().section(QLatin1Char('/'), 1);
                    for (const RefEdge& e : g.edges)
                        if (e.relation && g.code(e.a) + g.code(e.b) == ecode)
                            pointSum += *g.lengthOf(e, handEntered);
                    at = back.front().section(QLatin1Char('/'), 0, 0);
                }
                QCOMPARE(at, g.code(g.begin));
                QVERIFY2(pointSum == d[p], qPrintable(tag + QStringLiteral(" ") + g.code(p)));
            }
        }
    }
    // The seeds cover every outcome.
    QVERIFY(arrived > 100);
    QVERIFY(stuck > 0);
    QVERIFY(apart > 10);
}

void TestWave::waveLeavesWhatSubtractionLeft_data() {
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("edges");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");

    QTest::newRow("ties") << 6 << "P1P2:2 P1P3:2 P2P4:2 P3P4:2 P4P5:1 P2P5:5 P5P6:3" << 1 << 6;
    QTest::newRow("ties at the end") << 4 << "P1P2:5 P1P3:5 P2P4:3 P3P4:3" << 1 << 4;
    QTest::newRow("zero lengths") << 5 << "P1P2:0 P2P3:0 P1P3:4 P3P4:0 P4P5:3" << 1 << 5;
    QTest::newRow("negative lengths") << 5 << "P1P2:-2 P2P3:5 P1P3:1 P3P4:-1 P4P5:2" << 1 << 5;
    QTest::newRow("missing lengths") << 5 << "P1P2 P1P3:3 P3P2:2 P2P4 P3P4:7 P4P5:1" << 1 << 5;
    QTest::newRow("stuck") << 4 << "P1P2:1 P2P3 P1P4:2 P4P3" << 1 << 3;
    QTest::newRow("unconnected and other project")
        << 4 << "P1P2:3 P2P3:3 !P3P4:1 2:P1P4:1 P1P4:9" << 1 << 4;
    QTest::newRow("self-loops and a missing point")
        << 3 << "P1P1:1 P1P9:2 P2P2:0 P1P2:5 P2P3:1" << 1 << 3;
    QTest::newRow("start is end") << 3 << "P1P2:4 P2P3:5" << 2 << 2;
}

void TestWave::waveLeavesWhatSubtractionLeft() {
    QFETCH(int, points);
    QFETCH(QString, edges);
    QFETCH(int, begin);
    QFETCH(int, end);

    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, points, begin, end);
    addEdges(db, edges);
    for (const bool handEntered : {true, false}) {
        QVERIFY(runEngine(db, handEntered).connected);
        compareWithSubtraction(db, handEntered, QString::fromLatin1(QTest::currentDataTag()));
        if (QTest::currentTestFailed())
            return;
    }
}

namespace {

// Rows no editor writes but another program may: self-loops, edges naming points the project
// lacks, NULL codes on points and edges, connected edges without a length.
void addOddRows(Database& db, const RefGraph& g, QRandomGenerator& rng) {
    const int n = int(g.xy.size());
    const auto someCode = [&] { return g.code(rng.bounded(n)); };
    const auto someLength = [&]() -> QVariant {
        return rng.bounded(4) == 0 ? QVariant() : QVariant(rng.bounded(0, 6));
    };
    const QString edge = QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,"
                                        "length) values (1,?,?,?,TRUE,?)");
    for (int loop = rng.bounded(3); loop > 0; --loop) {
        const QString p = someCode();
        db.exec(edge, {p + p, p, p, someLength()});
    }
    const QString missing = QStringLiteral("Q%1").arg(rng.bounded(1, 9));
    const QString from = someCode();
    db.exec(edge, {from + missing, from, missing, QVariant(rng.bounded(0, 6))});
    db.exec(edge, {QVariant(), someCode(), someCode(), QVariant(rng.bounded(0, 6))});
    db.exec(edge, {QStringLiteral("N1"), someCode(), QVariant(), QVariant(rng.bounded(0, 6))});
    db.exec(edge, {QStringLiteral("N2"), QVariant(), someCode(), QVariant(rng.bounded(0, 6))});
    db.exec(edge, {QStringLiteral("L0"), someCode(), someCode(), QVariant()});
    db.exec(QStringLiteral("insert into points (dprid,Pcode,Px,Py) values (1,NULL,1,1)"));
}

// A route row refused when the wave reaches `pcode`, within the server's function alone (the
// batch fails; the same row written by the program's statements goes through) or wherever it is
// written (the search ends with the error).
QString refuseRouteRow(Database& db, const QString& pcode, bool inBatchOnly) {
    if (!inBatchOnly)
        return refuseInStore(db, QStringLiteral("path"), QStringLiteral("insert"),
                             QStringLiteral("route row refused"),
                             QStringLiteral("NEW.pcode = '%1'").arg(pcode));
    db.exec(QStringLiteral("create or replace function refuse_in_batch() returns trigger"
                           " language plpgsql as $$ DECLARE caller text; BEGIN"
                           " GET DIAGNOSTICS caller = PG_CONTEXT;"
                           " IF NEW.pcode = '%1' AND caller LIKE '%function lumbrel_wave_steps%'"
                           " THEN RAISE EXCEPTION 'batch refused'; END IF; RETURN NEW; END $$")
                .arg(pcode));
    db.exec(QStringLiteral("create trigger refuse_in_batch before insert on path for each row"
                           " execute function refuse_in_batch()"));
    return QStringLiteral("refuse_in_batch");
}

// Where two lists of rows part: the first row that differs, on either side.
QString firstDifference(const QStringList& a, const QStringList& b) {
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i)
        if (a.value(i) != b.value(i))
            return QStringLiteral(": row %1, \"%2\" / \"%3\"").arg(i).arg(a.value(i), b.value(i));
    return {};
}

// One search on project 1 in one command, as the window runs it: the rows it leaves, and how it
// ended ("arrived", "stuck", or the store's error).
struct SearchOutcome {
    QStringList rows;
    QString ending;
    int iterations = 0;
};

SearchOutcome searchOnce(Database& db, bool handEntered, bool watched) {
    SearchOutcome outcome;
    QuietObserver observer;
    WaveSearch search(db, ProjectId::User);
    if (!search.findBegin() || !search.findEnd())
        qFatal("no start or end");
    if (watched)
        search.setObserver(&observer);
    try {
        Transaction command(db, OnError::KeepWhatRan);
        search.reset(lengthModeOf(handEntered));
        outcome.ending = search.run() == WaveSearch::Step::Arrived ? QStringLiteral("arrived")
                                                                   : QStringLiteral("stuck");
        command.commit();
    } catch (const StoreError& error) {
        outcome.ending = QStringLiteral("error: ") + error.message();
    }
    outcome.rows = waveRows(db);
    outcome.iterations = search.iterations();
    return outcome;
}

} // namespace

// Where the store runs the wave's iterations itself, it leaves every row as the program's own
// statements do, ties included; on random graphs with many equal distances and with the rows
// another program may leave. A batch the server refuses part way is undone whole: the search
// then stands as the statements leave it, whether the refusal comes again from them (the search
// ends with it) or not (the search goes on).
void TestWave::storeIterationsLeaveTheStatementsTables() {
    if (!testsOnServer())
        QSKIP("a file's store has no function of its own: both runs are the program's statements");
    TempWorkDir dir;
    Database db;
    db.open();
    QRandomGenerator rng(20261214);
    int refusedAlways = 0, refusedInBatch = 0;
    for (int round = 0; round < 60; ++round) {
        RefGraph g = randomGraph(rng);
        // Negative lengths send arrivals behind the clock; the wave runs all the same.
        if (round % 3 == 0)
            for (size_t e = 0; e < g.edges.size(); e += 4)
                if (g.edges[e].length)
                    g.edges[e].length = -*g.edges[e].length;
        storeGraph(db, g);
        if (round % 4 >= 2) {
            QRandomGenerator odd{quint32(round)};
            addOddRows(db, g, odd);
        }
        // One-way edges, entered from their first point only, in a third of the rounds.
        if (round % 3 == 1)
            db.exec(QStringLiteral("update edges set oneway=1 where dprid=1 and id % 3 <> 0"));
        const bool handEntered = round % 2 == 0;
        const QString tag = QStringLiteral("round %1").arg(round);
        const SearchOutcome inStore = searchOnce(db, handEntered, false);
        const SearchOutcome statements = searchOnce(db, handEntered, true);
        QVERIFY2(inStore.ending == statements.ending,
                 qPrintable(tag + QStringLiteral(": ") + inStore.ending + QStringLiteral(" / ") +
                            statements.ending));
        QVERIFY2(inStore.rows == statements.rows,
                 qPrintable(tag + firstDifference(inStore.rows, statements.rows)));
        // Edges that left the frontier leave the store's look-ups too: no iteration is spent on
        // them.
        QVERIFY2(inStore.iterations == statements.iterations,
                 qPrintable(tag + QStringLiteral(": %1 iterations in the store, %2 by statements")
                                      .arg(inStore.iterations)
                                      .arg(statements.iterations)));

        // A point the wave reached in one of the later iterations, neither start nor end.
        DataSet reached(db);
        reached.open(QStringLiteral("select p.pcode from path p join points n on n.dprid=1 and"
                                    " n.pcode=p.pcode and n.status=2 and n.isbegin=FALSE and"
                                    " n.isend=FALSE order by p.id desc"));
        if (reached.eof())
            continue;
        const QString refused = reached.text(QStringLiteral("pcode"));
        for (const bool inBatchOnly : {false, true}) {
            const QString failing = tag +
                                    (inBatchOnly ? QStringLiteral(", batch refused at ")
                                                 : QStringLiteral(", row refused at ")) +
                                    refused;
            const QString trigger = refuseRouteRow(db, refused, inBatchOnly);
            const SearchOutcome refusedInStore = searchOnce(db, handEntered, false);
            const SearchOutcome refusedStatements = searchOnce(db, handEntered, true);
            allowInStore(db, QStringLiteral("path"), trigger);
            if (inBatchOnly) {
                ++refusedInBatch;
                QVERIFY2(refusedInStore.ending == statements.ending,
                         qPrintable(failing + QStringLiteral(": ") + refusedInStore.ending));
                QVERIFY2(
                    refusedInStore.rows == statements.rows,
                    qPrintable(failing + firstDifference(refusedInStore.rows, statements.rows)));
            } else {
                ++refusedAlways;
                QVERIFY2(refusedInStore.ending.contains(QStringLiteral("route row refused")),
                         qPrintable(failing + QStringLiteral(": ") + refusedInStore.ending));
                QVERIFY2(refusedInStore.ending == refusedStatements.ending,
                         qPrintable(failing + QStringLiteral(": ") + refusedStatements.ending));
            }
            QVERIFY2(
                refusedInStore.rows == refusedStatements.rows,
                qPrintable(failing + firstDifference(refusedInStore.rows, refusedStatements.rows)));
        }
    }
    QVERIFY(refusedAlways > 10);
    QVERIFY(refusedInBatch > 10);
}

// A server store made before the wave's function existed is given it when opened, and searches
// through it.
void TestWave::storeGainsWaveFunction() {
    if (!testsOnServer())
        QSKIP("only a server store runs the iterations itself");
    TempWorkDir dir;
    {
        Database db;
        db.open();
        db.exec(QStringLiteral("drop function lumbrel_wave_steps"));
    }
    Database db;
    db.open();
    QVERIFY(makeWaveStatements(db, ProjectId::Demonstration)->runsIterations());
    WaveSearch search(db, ProjectId::Demonstration);
    QVERIFY(search.findBegin() && search.findEnd());
    QVERIFY(search.checkConnected());
    QVERIFY(search.findRoute(LengthMode::HandEntered).has_value());
}

// A server store that holds another body of the wave's function (an older program's, or one
// that fails) is given the current one when opened, and searches through it to the right route.
void TestWave::storeReplacesOlderWaveFunction_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("dropVersion");

    // Stuck at once: no route, where the demonstration project has one.
    QTest::newRow("older body") << "BEGIN wave_step := 2; wave_clock := p_clock;"
                                   " wave_iterations := 1; wave_reached := 0; END"
                                << false;
    QTest::newRow("failing body") << "BEGIN RAISE EXCEPTION 'old wave'; END" << false;
    QTest::newRow("older body, no version") << "BEGIN wave_step := 2; wave_clock := p_clock;"
                                               " wave_iterations := 1; wave_reached := 0; END"
                                            << true;
}

void TestWave::storeReplacesOlderWaveFunction() {
    QFETCH(QString, body);
    QFETCH(bool, dropVersion);
    if (!testsOnServer())
        QSKIP("only a server store runs the iterations itself");
    TempWorkDir dir;
    const auto route = [] {
        Database db;
        db.open();
        WaveSearch search(db, ProjectId::Demonstration);
        if (!search.findBegin() || !search.findEnd() || !search.checkConnected())
            return QString();
        try {
            const std::optional<RouteReport> report = search.findRoute(LengthMode::HandEntered);
            return report ? report->message() : QString();
        } catch (const StoreError& error) {
            return error.message();
        } catch (const std::exception& other) {
            return QStringLiteral("unexpected error: ") + QString::fromUtf8(other.what());
        }
    };
    const QString expected = route();
    QVERIFY(!expected.isEmpty());
    {
        Database db;
        db.open();
        db.exec(
            QStringLiteral(
                "create or replace function lumbrel_wave_steps(p_dprid integer, p_end varchar,"
                " p_clock bigint, p_limit integer, out wave_step integer, out wave_clock bigint,"
                " out wave_iterations integer, out wave_reached integer,"
                " out wave_last_edge varchar, out wave_last_previous varchar)"
                " language plpgsql as $$ %1 $$")
                .arg(body));
        if (dropVersion)
            db.exec(QStringLiteral("drop function if exists lumbrel_routines_version"));
    }
    QCOMPARE(route(), expected);
}

void TestWave::commandInsideTransactionJoinsIt() {
    // The computed lengths within a transaction of another kind are a part of it: rolled back
    // with it, and no error for a transaction already open.
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2 P2P3"));
    {
        Transaction transaction(db);
        DataSet walk(db), update(db);
        UpdateLengthCal(walk, update, ProjectId::User);
        QCOMPARE(count(db, QStringLiteral(
                               "select count(*) as n from edges where dprid=1 and lengthCal=10")),
                 2);
    }
    QCOMPARE(
        count(db, QStringLiteral("select count(*) as n from edges where dprid=1 and lengthCal=10")),
        0);
    DataSet walk(db), update(db);
    UpdateLengthCal(walk, update, ProjectId::User);
    QCOMPARE(
        count(db, QStringLiteral("select count(*) as n from edges where dprid=1 and lengthCal=10")),
        2);
}

void TestWave::lengthsWrittenOnlyWhereTheyChange_data() {
    QTest::addColumn<QPoint>("end");     // P2's place; P1 is at the origin
    QTest::addColumn<QVariant>("held");  // the edge's lengthCal before the command
    QTest::addColumn<QVariant>("other"); // an edge of project 2 with the same code; none: invalid
    QTest::addColumn<bool>("written");   // whether the command writes lengthCal

    const QVariant none;
    const QVariant null(QMetaType::fromType<int>());
    QTest::newRow("holds its length") << QPoint(3, 4) << QVariant(5) << none << false;
    QTest::newRow("holds 0") << QPoint(0, 0) << QVariant(0) << none << false;
    QTest::newRow("holds another") << QPoint(3, 4) << QVariant(7) << none << true;
    QTest::newRow("NULL, 5 computed") << QPoint(3, 4) << null << none << true;
    // A server's driver gives a NULL number as a null that reads 0.
    QTest::newRow("NULL, 0 computed") << QPoint(0, 0) << null << none << true;
    QTest::newRow("the other project's edge differs")
        << QPoint(3, 4) << QVariant(5) << QVariant(9) << true;
}

void TestWave::lengthsWrittenOnlyWhereTheyChange() {
    // The computed lengths: a row that holds its length gets no statement; every other gets its
    // length, NULL included.
    QFETCH(QPoint, end);
    QFETCH(QVariant, held);
    QFETCH(QVariant, other);
    QFETCH(bool, written);
    TempWorkDir dir;
    Database db;
    db.open();
    // Alone in the store: the demonstration project has edges of the same codes.
    db.exec(QStringLiteral("delete from edges"));
    db.exec(QStringLiteral("delete from points"));
    addPoint(db, QStringLiteral("P1"), 0, 0);
    addPoint(db, QStringLiteral("P2"), end.x(), end.y());
    const QString edge = QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,"
                                        "lengthCal) values (?,'P1P2','P1','P2',TRUE,?)");
    db.exec(edge, {1, held});
    if (other.isValid())
        db.exec(edge, {2, other});
    // Counts the statements that write lengthCal: a server counts each statement, even one that
    // changes no row; a file's engine, which has row triggers only, each row written.
    db.exec(QStringLiteral("create table writes (n integer)"));
    db.exec(QStringLiteral("insert into writes values (0)"));
    if (testsOnServer()) {
        db.exec(QStringLiteral("create function count_writes() returns trigger language plpgsql"
                               " as $$ begin update writes set n=n+1; return null; end $$"));
        db.exec(QStringLiteral("create trigger count_writes after update of lengthCal on edges"
                               " for each statement execute function count_writes()"));
    } else {
        db.exec(QStringLiteral("create trigger count_writes after update of lengthCal on edges"
                               " begin update writes set n=n+1; end"));
    }

    DataSet walk(db), update(db);
    UpdateLengthCal(walk, update, ProjectId::User);
    QCOMPARE(count(db, QStringLiteral("select n from writes")) > 0, written);
    const qint64 length = truncatedDistance(0, 0, end.x(), end.y());
    QCOMPARE(
        count(db, QStringLiteral("select count(*) as n from edges where lengthCal=?"), {length}),
        other.isValid() ? 2 : 1);
}

QTEST_MAIN(TestWave)
#include "tst_wave.moc"
