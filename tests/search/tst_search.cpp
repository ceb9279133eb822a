// The search command: connectivity check, wave search against an independent shortest-path
// computation, route report and its messages.
#include "connectivity.h"
#include "database.h"
#include "dataset.h"
#include "distancematrixwindow.h"
#include "graphedits.h"
#include "lengthcalc.h"
#include "lineitem.h"
#include "memorysearch.h"
#include "projectgraph.h"
#include "routereport.h"
#include "searchprogressdialog.h"
#include "shortestpaths.h"
#include "storeerror.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "wavesearch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

const QString Connected =
    QStringLiteral("起点和终点检测到是连通的，点击确定后继续求解最短路。。。");
const QString NotConnected = QStringLiteral("起点和终点检测到是不连通的，不能继续求解最短路。");
const QString NoLength = QStringLiteral("终点只能经由没有边长的边到达，不能求出最短路。");
const QString NoShortest = QStringLiteral(
    "边 %1 的长度为负（%2）：在无向图中沿这条边来回走，路程可以无限缩短，不存在最短路。");
const QString BadLength = QStringLiteral("边“%1”的边长“%2”不是 32 位整数，不能求最短路。"
                                         "请在边编辑窗口中改正。");

void addPoint(Database& db, const QString& code, int x = 0, int y = 0, bool isBegin = false,
              bool isEnd = false, int dprid = 1) {
    db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                           " values (?,?,?,?,?,?,?)"),
            {dprid, code, code, x, y, isBegin, isEnd});
}

void addEdge(Database& db, const QString& p1, const QString& p2, const QVariant& length,
             bool relation = true, int dprid = 1) {
    db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length)"
                           " values (?,?,?,?,?,?)"),
            {dprid, p1 + p2, p1, p2, relation, length});
}

void clearProject(Database& db, int dprid = 1) {
    db.exec(QStringLiteral("delete from points where dprid=?"), {dprid});
    db.exec(QStringLiteral("delete from edges where dprid=?"), {dprid});
}

// Points P1..Pn of project 1 on a line, `begin` and `end` flagged.
void addPoints(Database& db, int n, int begin, int end) {
    for (int i = 1; i <= n; ++i)
        addPoint(db, QStringLiteral("P%1").arg(i), 10 * i, 0, i == begin, i == end);
}

// Edges of project 1 written as "P1P2:7 P2P3 !P3P4 2:P4P5": a length after the colon (none
// means NULL), "!" for an edge that is not connected, "2:" for an edge of the other project.
void addEdges(Database& db, const QString& list) {
    static const QRegularExpression form(QStringLiteral("^(2:)?(!)?(P\\d+)(P\\d+)(?::(-?\\d+))?$"));
    for (const QString& item : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = form.match(item);
        if (!m.hasMatch())
            qFatal("bad edge %s", qPrintable(item));
        const QVariant length =
            m.captured(5).isEmpty() ? QVariant() : QVariant(m.captured(5).toLongLong());
        addEdge(db, m.captured(3), m.captured(4), length, m.captured(2).isEmpty(),
                m.captured(1).isEmpty() ? 1 : 2);
    }
}

qint64 count(Database& db, const QString& sql, const QVariantList& values = {}) {
    DataSet query(db);
    query.open(sql, values);
    return query.integer64(QStringLiteral("n"));
}

// (pcode, subpcode, ecode) rows of `path` for one point, in order.
QStringList pathRows(Database& db, const QString& pcode) {
    DataSet query(db);
    query.open(QStringLiteral("select * from path where pcode=? order by id"), {pcode});
    QStringList rows;
    for (query.first(); !query.eof(); query.next())
        rows << query.text(QStringLiteral("subpcode")) + QLatin1Char('/') +
                    query.text(QStringLiteral("ecode"));
    return rows;
}

int pointStatus(Database& db, const QString& pcode, int dprid = 1) {
    DataSet query(db);
    query.open(QStringLiteral("select status from points where dprid=? and pcode=?"),
               {dprid, pcode});
    return query.integer(QStringLiteral("status"));
}

void setEnds(Database& db, const QString& begin, const QString& end, int dprid = 1) {
    db.exec(QStringLiteral("update points set isbegin=(pcode=?), isend=(pcode=?) where dprid=?"),
            {begin, end, dprid});
}

// Lines of a drawing as far as the report touches them: width and colour by edge code.
class RecordingMarker final : public RouteMarker {
public:
    void markEdge(const QString& ecode) override {
        marked << ecode;
        lines[ecode] = 4;
    }
    QStringList marked;
    QHash<QString, int> lines; // width; absent means the default, 2
};

// The length mode the radio buttons give when the hand-entered one is checked, or not.
LengthMode lengthModeOf(bool handEntered) {
    return handEntered ? LengthMode::HandEntered : LengthMode::Computed;
}

// Runs the whole command on the engine alone, as the window does, for one project.
struct EngineRun {
    bool connected = false;
    WaveSearch::Step step = WaveSearch::Step::Stuck;
    RouteReport report;
};

EngineRun runEngine(Database& db, bool handEntered, ProjectId dprid = ProjectId::User) {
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

// ---- the independent reference ------------------------------------------------------------

struct RefEdge {
    int a, b;
    bool relation;
    std::optional<qint64> length; // hand-entered
};

struct RefGraph {
    std::vector<std::pair<int, int>> xy;
    std::vector<RefEdge> edges;
    int begin = 0, end = 0;
    QString code(int i) const { return QStringLiteral("P%1").arg(i + 1); }

    std::optional<qint64> lengthOf(const RefEdge& e, bool handEntered) const {
        if (handEntered)
            return e.length;
        const double dx = xy[e.a].first - xy[e.b].first, dy = xy[e.a].second - xy[e.b].second;
        return static_cast<qint64>(std::sqrt(dx * dx + dy * dy));
    }

    // Reachability over connected edges, whatever their lengths.
    std::vector<bool> reachable() const {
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

    // Bellman-Ford over connected edges with a length; lengths here are never negative.
    std::vector<qint64> distances(bool handEntered) const {
        constexpr qint64 inf = std::numeric_limits<qint64>::max();
        std::vector<qint64> d(xy.size(), inf);
        d[begin] = 0;
        for (size_t round = 0; round < xy.size(); ++round) {
            bool changed = false;
            for (const RefEdge& e : edges) {
                const auto len = lengthOf(e, handEntered);
                if (!e.relation || !len)
                    continue;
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
};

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
            if (rng.generateDouble() >= density / n)
                continue;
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

// Says stop at its n-th call.
class StoppingProgress final : public SearchProgress {
public:
    explicit StoppingProgress(int n) : m_left(n) {}
    bool reached(Phase, qint64 points) override {
        told = points;
        return --m_left > 0;
    }
    qint64 told = 0; // the points told last

private:
    int m_left;
};

// The search command with an in-memory algorithm, on the engine alone, as the window runs it.
struct MemoryRun {
    MemorySearch::Outcome outcome = MemorySearch::Outcome::NotConnected;
    QString refusal;
    int settled = 0;
    RouteReport report;
};

MemoryRun runMemory(Database& db, SearchAlgorithm algorithm, bool handEntered,
                    ProjectId dprid = ProjectId::User) {
    MemoryRun run;
    MemorySearch search(db, dprid, algorithm);
    if (!search.findBegin() || !search.findEnd())
        qFatal("no start or end");
    run.outcome = search.run(lengthModeOf(handEntered));
    run.refusal = search.refusal();
    run.settled = search.settled();
    if (run.outcome == MemorySearch::Outcome::Found) {
        search.writeRoute();
        DataSet query(db);
        run.report = ReadRoute(query, dprid, search.endCode(), search.lengthMode());
    }
    return run;
}

const SearchAlgorithm InMemory[] = {SearchAlgorithm::Dijkstra, SearchAlgorithm::AStar,
                                    SearchAlgorithm::BellmanFord, SearchAlgorithm::Floyd,
                                    SearchAlgorithm::Johnson};

// Whether the report's route runs from start to end over connected edges of `g`, each between
// the two points it stands between, and adds up to its total.
bool isRealRoute(const RefGraph& g, const RouteReport& r, bool handEntered) {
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
            shortest = shortest ? std::min(*shortest, *length) : *length;
        }
        if (!shortest)
            return false;
        sum += *shortest;
    }
    return sum == r.total;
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
        // A server numbers the rows on from the last search: their order is compared.
        QStringLiteral("select 'p' as t, 0 as id, pcode as a, subpcode as b, ecode as c from path"
                       " order by id"),
        QStringLiteral("select 't' as t, 0 as id, pcode as a, subpcode as b, ecode as c from"
                       " pathties order by id"),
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

class TestSearch : public QObject {
    Q_OBJECT

private slots:
    void connectivity_data();
    void connectivity();
    void floodSurvivesLongChain();
    void waveMatchesReference();
    void storeIterationsLeaveTheStatementsTables();
    void serverTimeLimitEndsTheSearch();
    void storeGainsWaveFunction();
    void storeReplacesOlderWaveFunction_data();
    void storeReplacesOlderWaveFunction();
    void waveLeavesWhatSubtractionLeft_data();
    void waveLeavesWhatSubtractionLeft();
    void chainRoute();
    void searchMessages_data();
    void searchMessages();
    void badLengthRefusedByEveryAlgorithm_data();
    void badLengthRefusedByEveryAlgorithm();
    void endsGoneBeforeTheSearch_data();
    void endsGoneBeforeTheSearch();
    void errorKeepsEarlierEffects_data();
    void errorKeepsEarlierEffects();
    void cancelKeepsEarlierEffects();
    void cancelEndsServerStatement_data();
    void cancelEndsServerStatement();
    void serverGoneMidSearch();
    void searchSeesTheGraphAsItBegan();
    void twoProgramsSearchAndEdit();
    void commandInsideTransactionJoinsIt();
    void lengthsWrittenOnlyWhereTheyChange_data();
    void lengthsWrittenOnlyWhereTheyChange();
    void progressDialogShowsAndCancels();
    void routeReadBeforeMessages();
    void preconditionMessages();
    void reportExample();
    void oneEdgeRoute();
    void markingStaysAcrossSearches();
    void severalArrivalsInOneIteration_data();
    void severalArrivalsInOneIteration();
    void noLengthLeftOnFrontier();
    void negativeMinimum();
    void startEqualsEnd();
    void totalBeyond32Bits();
    void computedLengthMode();
    void routeMarkedOnDrawing();
    void algorithmsMatchReference();
    void graphReader();
    void graphReaderTexts_data();
    void graphReaderTexts();
    void aStarSettlesLess();
    void negativeLengths_data();
    void negativeLengths();
    void allPairsMatchDijkstra();
    void allPairsSizeLimit_data();
    void allPairsSizeLimit();
    void dijkstraThroughWindow();
    void matrixWindow();
    void matrixWindowPlace_data();
    void matrixWindowPlace();
};

void TestSearch::connectivity_data() {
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

void TestSearch::connectivity() {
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

void TestSearch::floodSurvivesLongChain() {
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

void TestSearch::waveMatchesReference() {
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

void TestSearch::preconditionMessages() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 0, 0);
    addEdges(db, QStringLiteral("P1P2:4 P2P3:5"));
    db.exec(QStringLiteral("update edges set status=7"));
    const qint64 edgeRows = count(db, QStringLiteral("select count(*) as n from edges"));

    form.Button11Click();
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("还没有设置起点")});
    QCOMPARE(form.beginCode(), QString());

    setEnds(db, QStringLiteral("P1"), QStringLiteral("none"));
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("还没有设置终点")});
    QCOMPARE(form.beginCode(), QStringLiteral("P1"));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from edges where status=7")), edgeRows);

    // Not connected: islink is emptied, the search columns are left alone.
    addPoint(db, QStringLiteral("P4"), 0, 0, false, true);
    db.exec(QStringLiteral("update points set isend=FALSE where pcode<>'P4'"));
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages, QStringList{NotConnected});
    QCOMPARE(form.endCode(), QStringLiteral("P4"));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from islink")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from edges where status=7")), edgeRows);
}

void TestSearch::reportExample() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    RecordingMarker marker;
    form.setRouteMarker(&marker);
    Database& db = form.ADOConnection1;
    addPoints(db, 5, 1, 5);
    addEdges(db, QStringLiteral("P1P2:3 P2P5:15 P1P3:7 P3P5:10 P3P4:1 P4P5:30"));

    form.Button11Click();
    const QString total = QStringLiteral("总长度：17\n\rP1--P3--P5");
    QCOMPARE(dialogs.messages, (QStringList{Connected, QStringLiteral("OK"), total}));
    QVERIFY(dialogs.messages.last().toUtf8().contains("17\x0a\x0dP1"));
    QCOMPARE(marker.marked, (QStringList{QStringLiteral("P1P3"), QStringLiteral("P3P5")}));
    QCOMPARE(pathRows(db, QStringLiteral("P5")),
             (QStringList{QStringLiteral("P1/P1P3"), QStringLiteral("P3/P3P5"),
                          QStringLiteral("P5/P5P5")}));
    QCOMPARE(form.beginCode(), QStringLiteral("P1"));
    QCOMPARE(form.endCode(), QStringLiteral("P5"));
}

void TestSearch::oneEdgeRoute() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    RecordingMarker marker;
    form.setRouteMarker(&marker);
    Database& db = form.ADOConnection1;
    addPoints(db, 2, 2, 1);
    addEdges(db, QStringLiteral("P1P2:5"));
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：5\n\rP2--P1"));
    QCOMPARE(pathRows(db, QStringLiteral("P1")),
             (QStringList{QStringLiteral("P2/P1P2"), QStringLiteral("P1/P1P1")}));
    QCOMPARE(marker.marked, QStringList{QStringLiteral("P1P2")});
}

void TestSearch::markingStaysAcrossSearches() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    RecordingMarker marker;
    form.setRouteMarker(&marker);
    Database& db = form.ADOConnection1;
    addPoints(db, 4, 1, 3);
    // The end point P3 has a self-loop whose code is the closing row's: it is not on the route.
    addEdges(db, QStringLiteral("P1P2:2 P2P3:2 P1P4:9 P3P3:100"));
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：4\n\rP1--P2--P3"));
    setEnds(db, QStringLiteral("P1"), QStringLiteral("P4"));
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：9\n\rP1--P4"));
    QCOMPARE(marker.lines.keys().size(), 3);
    for (const char* line : {"P1P2", "P2P3", "P1P4"})
        QCOMPARE(marker.lines.value(QString::fromLatin1(line)), 4);
}

void TestSearch::severalArrivalsInOneIteration_data() {
    QTest::addColumn<QString>("edges");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("endRows");
    QTest::addColumn<QString>("passedOver");    // an edge that arrives after its far end is reached
    QTest::addColumn<QString>("reachedPoints"); // status 2 afterwards

    // P1P2 and P1P4 arrive together, P1P2 first in the store's order.
    QTest::newRow("end touched by a later arrival")
        << "P1P2:5 P1P4:5 P2P3:1" << 4 << "总长度：5\n\rP1--P4"
        << QStringList{QStringLiteral("P1/P1P4"), QStringLiteral("P4/P4P4")} << QString() << "P1";
    // P2P4 and P3P4 arrive together at P4: P4 gets one route, P3P4 leaves the frontier.
    QTest::newRow("two arrivals at one point")
        << "P1P2:5 P1P3:5 P2P4:3 P3P4:3 P4P5:10" << 5 << "总长度：18\n\rP1--P2--P4--P5"
        << QStringList{QStringLiteral("P1/P1P2"), QStringLiteral("P2/P2P4"),
                       QStringLiteral("P4/P4P5"), QStringLiteral("P5/P5P5")}
        << "P3P4"
        << "P1 P2 P3 P4";
    // Both arrivals touch the end point: one route, one closing row.
    QTest::newRow("two arrivals at the end")
        << "P1P2:5 P1P3:5 P2P4:3 P3P4:3" << 4 << "总长度：8\n\rP1--P2--P4"
        << QStringList{QStringLiteral("P1/P1P2"), QStringLiteral("P2/P2P4"),
                       QStringLiteral("P4/P4P4")}
        << QString() << "P1 P2 P3";
}

void TestSearch::severalArrivalsInOneIteration() {
    QFETCH(QString, edges);
    QFETCH(int, end);
    QFETCH(QString, message);
    QFETCH(QStringList, endRows);
    QFETCH(QString, passedOver);
    QFETCH(QString, reachedPoints);

    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 5, 1, end);
    addEdges(db, edges);
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), message);
    const QString endCode = QStringLiteral("P%1").arg(end);
    QCOMPARE(pathRows(db, endCode), endRows);
    QCOMPARE(pointStatus(db, endCode), 0);
    // Every reached point has exactly one route.
    DataSet reached(db);
    reached.open(QStringLiteral("select pcode from points where dprid=1 and status=2 order by id"));
    QStringList reachedCodes;
    for (reached.first(); !reached.eof(); reached.next()) {
        reachedCodes << reached.text(QStringLiteral("pcode"));
        const QStringList rows = pathRows(db, reached.text(QStringLiteral("pcode")));
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), rows.size());
    }
    // An iteration whose arrivals touch the end point moves no other point.
    QCOMPARE(reachedCodes.join(QLatin1Char(' ')), reachedPoints);
    if (!passedOver.isEmpty()) {
        DataSet edge(db);
        edge.open(QStringLiteral("select status, lengthDy from edges where dprid=1 and ecode=?"),
                  {passedOver});
        QCOMPARE(edge.integer(QStringLiteral("status")), 2);
        QCOMPARE(edge.integer(QStringLiteral("lengthDy")), 0);
    }
}

void TestSearch::noLengthLeftOnFrontier() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:4 P2P3"));
    form.Button11Click();
    QCOMPARE(dialogs.messages, (QStringList{Connected, NoLength}));
    QCOMPARE(pointStatus(db, QStringLiteral("P2")), 2);
    QVERIFY(pathRows(db, QStringLiteral("P3")).isEmpty());
}

void TestSearch::negativeMinimum() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:-3 P2P3:5"));
    form.Button11Click();
    // The wave's total stands; a line says why no route is the shortest, as every algorithm does.
    QCOMPARE(dialogs.messages,
             (QStringList{Connected, QStringLiteral("OK"),
                          QStringLiteral("总长度：2\n\rP1--P2--P3\n\r") +
                              NoShortest.arg(QStringLiteral("P1P2"), QStringLiteral("-3"))}));
}

void TestSearch::startEqualsEnd() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    RecordingMarker marker;
    form.setRouteMarker(&marker);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 2, 2);
    addEdges(db, QStringLiteral("P1P2:4 P2P3:5 P2P2:6"));
    form.Button11Click();
    QCOMPARE(dialogs.messages,
             (QStringList{Connected, QStringLiteral("OK"), QStringLiteral("总长度：0\n\rP2")}));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from path")), 1);
    QCOMPARE(pathRows(db, QStringLiteral("P2")), QStringList{QStringLiteral("P2/P2P2")});
    QVERIFY(marker.marked.isEmpty());
}

void TestSearch::totalBeyond32Bits() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:2000000000 P2P3:2000000000"));
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：4000000000\n\rP1--P2--P3"));
}

void TestSearch::computedLengthMode() {
    // The demonstration project in the computed mode: lengths come from the coordinates, and
    // the user project's rows take no part.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 2, 1, 2);
    addEdges(db, QStringLiteral("P1P2:1"));
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->click();
    QVERIFY(!form.handEnteredLengths());
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.messages.first(), Connected);
    // Truncated distances of the demonstration's route: 260 + 193 + 208.
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：661\n\rP1--P4--P7--P10"));

    // The same search on the engine, checked against the truncated distances.
    const EngineRun run = runEngine(db, false, ProjectId::Demonstration);
    QCOMPARE(dialogs.messages.last(), run.report.message());
    DataSet lengths(db);
    qint64 sum = 0;
    for (const QString& ecode : run.report.edges) {
        lengths.open(QStringLiteral("select a.px as x1, a.py as y1, b.px as x2, b.py as y2 from"
                                    " edges e join points a on a.pcode=e.pcode1 and a.dprid=2"
                                    " join points b on b.pcode=e.pcode2 and b.dprid=2"
                                    " where e.dprid=2 and e.ecode=?"),
                     {ecode});
        const double dx =
            lengths.integer(QStringLiteral("x1")) - lengths.integer(QStringLiteral("x2"));
        const double dy =
            lengths.integer(QStringLiteral("y1")) - lengths.integer(QStringLiteral("y2"));
        sum += qint64(std::sqrt(dx * dx + dy * dy));
    }
    QCOMPARE(run.report.total, sum);
    QCOMPARE(run.report.points.front(), QStringLiteral("P1"));
    QCOMPARE(run.report.points.back(), QStringLiteral("P10"));
}

void TestSearch::routeMarkedOnDrawing() {
    // The demonstration project through the window: the route's lines turn 4 wide and red on the
    // drawing, the others stay as drawn, and the next refresh draws them all anew.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    form.Button11Click();
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：672\n\rP1--P4--P7--P10"));

    const QStringList route{QStringLiteral("P1P4"), QStringLiteral("p4p7"),
                            QStringLiteral("P7P10")};
    for (const QString& code : route) {
        const LineItem* line = form.drawing().findLine(code);
        QVERIFY(line);
        QCOMPARE(line->LineWidth(), 4);
        QCOMPARE(line->LineColor(), QColor(255, 0, 0));
    }
    const LineItem* other = form.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(other);
    QCOMPARE(other->LineWidth(), 2);

    form.Button3Click();
    QCOMPARE(form.drawing().findLine(QStringLiteral("P1P4"))->LineWidth(), 2);
}

// Where the store runs the wave's iterations itself, it leaves every row as the program's own
// statements do, ties included; on random graphs with many equal distances.
void TestSearch::storeIterationsLeaveTheStatementsTables() {
    TempWorkDir dir;
    Database db;
    db.open();
    QRandomGenerator rng(20261214);
    for (int round = 0; round < 60; ++round) {
        RefGraph g = randomGraph(rng);
        // Negative lengths send arrivals behind the clock; the wave runs all the same.
        if (round % 3 == 0)
            for (size_t e = 0; e < g.edges.size(); e += 4)
                if (g.edges[e].length)
                    g.edges[e].length = -*g.edges[e].length;
        storeGraph(db, g);
        const QString tag = QStringLiteral("round %1").arg(round);
        QStringList rows[2];
        WaveSearch::Step steps[2];
        int iterations[2] = {};
        for (int watched = 0; watched < 2; ++watched) {
            WaveSearch search(db, ProjectId::User);
            QVERIFY(search.findBegin() && search.findEnd());
            QuietObserver observer;
            if (watched)
                search.setObserver(&observer);
            search.reset(lengthModeOf(round % 2 == 0));
            steps[watched] = search.run();
            rows[watched] = waveRows(db);
            iterations[watched] = search.iterations();
        }
        QVERIFY2(steps[0] == steps[1], qPrintable(tag));
        QVERIFY2(rows[0] == rows[1], qPrintable(tag));
        // Edges that left the frontier leave the store's look-ups too: no iteration is spent on
        // them.
        QVERIFY2(iterations[0] == iterations[1],
                 qPrintable(tag + QStringLiteral(": %1 iterations in the store, %2 by statements")
                                      .arg(iterations[0])
                                      .arg(iterations[1])));
    }
}

// A batch of iterations that the server itself ends, at the time limit the database sets for a
// statement, ends a search that no one watches with the server's reason: it is not run again in
// smaller steps.
void TestSearch::serverTimeLimitEndsTheSearch() {
    if (!testsOnServer())
        QSKIP("only a server store runs the iterations itself");
    TempWorkDir dir;
    Database db;
    db.open();
    // Each route row that the server's function writes takes longer than the limit; the same
    // rows written by the program's own statements do not.
    db.exec(QStringLiteral("create function slow_wave_path() returns trigger language plpgsql as"
                           " $$ DECLARE caller text; BEGIN GET DIAGNOSTICS caller = PG_CONTEXT;"
                           " IF caller LIKE '%function lumbrel_wave_steps%' THEN"
                           " PERFORM pg_sleep(5); END IF; RETURN NEW; END $$"));
    db.exec(QStringLiteral("create trigger slow_wave_path before insert on path for each row"
                           " execute function slow_wave_path()"));
    db.exec(QStringLiteral("set statement_timeout = 300"));
    QVERIFY(makeWaveStatements(db, ProjectId::Demonstration)->runsIterations());
    WaveSearch search(db, ProjectId::Demonstration);
    QVERIFY(search.findBegin() && search.findEnd());
    try {
        const std::optional<RouteReport> report = search.findRoute(LengthMode::HandEntered);
        QFAIL(qPrintable(QStringLiteral("the search went on past the time limit: ") +
                         (report ? report->message() : QStringLiteral("no route"))));
    } catch (const StoreError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("时间上限（statement_timeout）")),
                 qPrintable(error.message()));
    }
}

// A server store made before the wave's function existed is given it when opened, and searches
// through it.
void TestSearch::storeGainsWaveFunction() {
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
void TestSearch::storeReplacesOlderWaveFunction_data() {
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

void TestSearch::storeReplacesOlderWaveFunction() {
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
            db.exec(QStringLiteral("drop function lumbrel_routines_version"));
    }
    QCOMPARE(route(), expected);
}

void TestSearch::waveLeavesWhatSubtractionLeft_data() {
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

void TestSearch::waveLeavesWhatSubtractionLeft() {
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

void TestSearch::chainRoute() {
    // The end point's route is built from the start, edge by edge, from the reached points' rows.
    constexpr int n = 40;
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, n, 1, n);
    QStringList expected, route;
    for (int i = 1; i < n; ++i) {
        const QString a = QStringLiteral("P%1").arg(i), b = QStringLiteral("P%1").arg(i + 1);
        addEdge(db, a, b, 2);
        expected << a + QLatin1Char('/') + a + b;
        route << a;
    }
    addEdge(db, QStringLiteral("P1"), QStringLiteral("P%1").arg(n), 1000);
    const QString end = QStringLiteral("P%1").arg(n);
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：%1\n\r%2--%3")
                                          .arg(2 * (n - 1))
                                          .arg(route.join(QStringLiteral("--")), end));
    QCOMPARE(pathRows(db, end), expected << end + QLatin1Char('/') + end + end);
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from path")), 2 * (n - 1));
}

void TestSearch::searchMessages_data() {
    QTest::addColumn<QString>("points"); // in the store's order; * start, ! end
    QTest::addColumn<QString>("edges");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("message"); // the last one shown

    // Edges that lead nowhere arrive before the end point and leave the frontier.
    QTest::newRow("arrivals that lead nowhere") << "P1* P2!"
                                                << "P1P1:1 P1P9:2 P1P2:5"
                                                << ""
                                                << "总长度：5\n\rP1--P2";
    // The first start and the first end in the store's order, not in the codes' order.
    QTest::newRow("two starts") << "P2* P10* P3!"
                                << "P2P3:5 P10P3:1"
                                << ""
                                << "总长度：5\n\rP2--P3";
    QTest::newRow("two ends") << "P1* P3! P2!"
                              << "P1P2:1 P1P3:5"
                              << ""
                              << "总长度：5\n\rP1--P3";
    // Values another program may leave in a file's integer columns; a server's integer columns
    // refuse them (or round a fraction), so a search there never meets them.
    if (!testsOnServer()) {
        const QString& bad = BadLength;
        QTest::newRow("length as text") << "P1* P2 P3!"
                                        << "P1P2:4 P2P3:5"
                                        << "update edges set length='abc' where ecode='P2P3'"
                                        << bad.arg(QStringLiteral("P2P3"), QStringLiteral("abc"));
        QTest::newRow("length beyond 32 bits")
            << "P1* P2 P3!"
            << "P1P2:4 P2P3:5"
            << "update edges set length=9000000000000000000"
            << bad.arg(QStringLiteral("P1P2"), QStringLiteral("9000000000000000000"));
        QTest::newRow("length just beyond 32 bits")
            << "P1* P2 P3!"
            << "P1P2:4 P2P3:-2147483649"
            << "" << bad.arg(QStringLiteral("P2P3"), QStringLiteral("-2147483649"));
        QTest::newRow("fractional length")
            << "P1* P2 P3!"
            << "P1P2:4 P2P3:5"
            << "update edges set length=2.5 where ecode='P1P2'"
            << bad.arg(QStringLiteral("P1P2"), QStringLiteral("2.5"));
        QTest::newRow("bad length on an unconnected edge")
            << "P1* P2 P3!"
            << "P1P2:4 P2P3:5 !P1P3:1"
            << "update edges set length='abc' where ecode='P1P3'"
            << "总长度：9\n\rP1--P2--P3";
    }
    // A length of zero is no negative length: the route carries no note.
    QTest::newRow("zero length, no note") << "P1* P2 P3!"
                                          << "P1P2:0 P2P3:5"
                                          << ""
                                          << "总长度：5\n\rP1--P2--P3";
    QTest::newRow("32-bit extremes")
        << "P1* P2 P3!"
        << "P1P2:2147483647 P2P3:-2147483648"
        << ""
        << QStringLiteral("总长度：-1\n\rP1--P2--P3\n\r") +
               NoShortest.arg(QStringLiteral("P2P3"), QStringLiteral("-2147483648"));
}

void TestSearch::searchMessages() {
    QFETCH(QString, points);
    QFETCH(QString, edges);
    QFETCH(QString, fixture);
    QFETCH(QString, message);

    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    for (QString code : points.split(QLatin1Char(' '))) {
        const bool isBegin = code.endsWith(QLatin1Char('*'));
        const bool isEnd = code.endsWith(QLatin1Char('!'));
        if (isBegin || isEnd)
            code.chop(1);
        addPoint(db, code, 0, 0, isBegin, isEnd);
    }
    addEdges(db, edges);
    if (!fixture.isEmpty())
        db.exec(fixture);
    form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
    QCOMPARE(dialogs.messages.last(), message);
    QCOMPARE(dialogs.messages.contains(QStringLiteral("OK")), message.startsWith(u"总长度"));
}

void TestSearch::badLengthRefusedByEveryAlgorithm_data() {
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QString>("length"); // written into P2P3 as another program would
    QTest::addColumn<QString>("shown");  // as the message quotes it

    const std::pair<const char*, const char*> lengths[] = {
        {"'abc'", "abc"}, {"2.5", "2.5"}, {"9000000000000000000", "9000000000000000000"}};
    for (int a = int(SearchAlgorithm::Wave); a <= int(SearchAlgorithm::Johnson); ++a)
        for (const auto& [length, shown] : lengths)
            QTest::newRow(qPrintable(algorithmCaption(SearchAlgorithm(a)) + QLatin1Char(' ') +
                                     QString::fromLatin1(shown)))
                << a << QString::fromLatin1(length) << QString::fromLatin1(shown);
}

void TestSearch::badLengthRefusedByEveryAlgorithm() {
    SKIP_ON_SERVER(); // such values fit no server's integer column
    QFETCH(int, algorithm);
    QFETCH(QString, length);
    QFETCH(QString, shown);

    // Without P2P3 the route is P1--P3, 35 long; no algorithm may take a bad length for a number.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:10 P2P3:10 P1P3:35"));
    db.exec(QStringLiteral("update edges set length=%1 where ecode='P2P3'").arg(length));
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(algorithm + 5))->click();
    QCOMPARE(form.algorithm(), SearchAlgorithm(algorithm));
    form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
    QCOMPARE(dialogs.messages.last(), BadLength.arg(QStringLiteral("P2P3"), shown));
    QVERIFY(!dialogs.messages.contains(QStringLiteral("OK")));
    QVERIFY(!form.distanceMatrixWindow());
}

void TestSearch::endsGoneBeforeTheSearch_data() {
    QTest::addColumn<QString>("deletion"); // run by another program before the search runs
    QTest::addColumn<QString>("message");

    const QString gone = QStringLiteral(
        "%1已不在项目中（在检测连通之后被删除），不能求出最短路。请重新设置起点和终点。");
    QTest::newRow("project cleared")
        << "delete from points where dprid=1; delete from edges where dprid=1"
        << gone.arg(QStringLiteral("起点P1和终点P3"));
    QTest::newRow("end point deleted")
        << "delete from points where pcode='P3'" << gone.arg(QStringLiteral("终点P3"));
    QTest::newRow("start point deleted")
        << "delete from points where pcode='P1'" << gone.arg(QStringLiteral("起点P1"));
}

void TestSearch::endsGoneBeforeTheSearch() {
    QFETCH(QString, deletion);
    QFETCH(QString, message);

    TempWorkDir dir;
    auto deleteFrom = [&deletion](Database& db) {
        for (const QString& sql : deletion.split(QLatin1Char(';')))
            db.exec(sql.trimmed());
    };
    {
        // The wave: the deletion while the connected message waits.
        ScriptedDialogs dialogs;
        TForm1 form(&dialogs);
        addPoints(form.ADOConnection1, 3, 1, 3);
        addEdges(form.ADOConnection1, QStringLiteral("P1P2:4 P2P3:5"));
        dialogs.onMessage = [&](const QString& text) {
            if (text == Connected) {
                Database other;
                other.open();
                deleteFrom(other);
            }
        };
        form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
        QCOMPARE(dialogs.messages, (QStringList{Connected, message}));
    }
    // The algorithms in memory: the deletion after the ends are found.
    Database db;
    db.open();
    for (const SearchAlgorithm algorithm : InMemory) {
        clearProject(db);
        addPoints(db, 3, 1, 3);
        addEdges(db, QStringLiteral("P1P2:4 P2P3:5"));
        MemorySearch search(db, ProjectId::User, algorithm);
        QVERIFY(search.findBegin() && search.findEnd());
        deleteFrom(db);
        QString refusal;
        try {
            search.run(LengthMode::HandEntered);
        } catch (const CommandError& error) {
            refusal = error.message();
        } catch (const std::exception& unexpected) {
            QFAIL(unexpected.what());
        }
        QCOMPARE(refusal, message);
    }
}

void TestSearch::errorKeepsEarlierEffects_data() {
    QTest::addColumn<bool>("handEntered");
    QTest::addColumn<QString>("failing");  // the statement whose third row fails
    QTest::addColumn<QStringList>("kept"); // "count|query" seen from another connection

    QTest::newRow("wave: the third route row")
        << true << "after insert on path"
        << QStringList{
               QStringLiteral("2|select count(*) as n from path"),
               // the fourth point was reached before its row failed
               QStringLiteral("4|select count(*) as n from points where status=2"),
               // the edge that arrived there keeps what remained of it: nothing
               QStringLiteral("1|select count(*) as n from edges where status=1 and "
                              "lengthDy=0 and ecode='P3P4'"),
               QStringLiteral("0|select count(*) as n from edges where dprid=1 and lengthDy>1")};
    QTest::newRow("computed lengths: the third length")
        << false << "after update of lengthCal on edges"
        << QStringList{QStringLiteral("2|select count(*) as n from edges where lengthCal=10"),
                       QStringLiteral("0|select count(*) as n from edges where status=7")};
    // The fill and the flood are one statement: refused, it leaves the emptied table.
    QTest::newRow("connectivity: the collapsed fill")
        << true << "after insert on islink"
        << QStringList{QStringLiteral("0|select count(*) as n from islink")};
}

void TestSearch::errorKeepsEarlierEffects() {
    QFETCH(bool, handEntered);
    QFETCH(QString, failing);
    QFETCH(QStringList, kept);

    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 6, 1, 6);
    addEdges(db, QStringLiteral("P1P2:1 P2P3:1 P3P4:1 P4P5:1 P5P6:1"));
    if (!handEntered)
        form.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->click();
    db.exec(QStringLiteral("update edges set status=7, lengthCal=NULL"));
    db.exec(QStringLiteral("insert into islink (pa,pb) values ('X','Y')"));
    db.exec(QStringLiteral("create table hits (n integer)"));
    db.exec(QStringLiteral("insert into hits values (0)"));
    if (testsOnServer()) {
        db.exec(QStringLiteral("create function failing() returns trigger language plpgsql as"
                               " $$ begin update hits set n=n+1;"
                               " if (select n from hits)=3 then"
                               " raise exception 'third row refused'; end if;"
                               " return null; end $$"));
        db.exec(QStringLiteral("create trigger failing ") + failing +
                QStringLiteral(" for each row execute function failing()"));
    } else {
        db.exec(QStringLiteral("create trigger failing ") + failing +
                QStringLiteral(" begin update hits set n=n+1;"
                               " select raise(abort, 'third row refused') where (select n from "
                               "hits)=3;"
                               " end"));
    }
    dialogs.messages.clear();
    form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
    QVERIFY2(tellsStoreError(dialogs.messages.last(), QStringLiteral("third row refused")),
             qPrintable(dialogs.messages.last()));
    QVERIFY(!dialogs.messages.contains(QStringLiteral("OK")));

    // Committed: another connection sees what ran before the error, and may write at once.
    Database other(dir.store());
    other.open();
    for (const QString& check : kept)
        QVERIFY2(count(other, check.section(QLatin1Char('|'), 1)) ==
                     check.section(QLatin1Char('|'), 0, 0).toInt(),
                 qPrintable(check));
    QElapsedTimer clock;
    clock.start();
    other.exec(QStringLiteral("update points set memo='written'"));
    QVERIFY(clock.elapsed() < 1000);
}

void TestSearch::cancelKeepsEarlierEffects() {
    for (const auto phase : {SearchProgress::Phase::Connectivity, SearchProgress::Phase::Wave}) {
        // The flood is one statement that tells its progress while it runs: long enough here to
        // be told at least once.
        const int n = phase == SearchProgress::Phase::Connectivity ? 3000 : 20;
        TempWorkDir dir;
        Database db;
        db.open();
        {
            Transaction transaction(db);
            addPoints(db, n, 1, n);
            for (int i = 1; i < n; ++i)
                addEdge(db, QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i + 1), 1);
            transaction.commit();
        }
        WaveSearch search(db, ProjectId::User);
        QVERIFY(search.findBegin() && search.findEnd());
        StoppingProgress stop(phase == SearchProgress::Phase::Connectivity ? 1 : 3);
        QString message;
        try {
            if (phase == SearchProgress::Phase::Connectivity) {
                search.setProgress(&stop);
                search.checkConnected();
            } else {
                QVERIFY(search.checkConnected());
                search.setProgress(&stop);
                search.findRoute(LengthMode::HandEntered);
            }
        } catch (const SearchCancelled& error) {
            message = error.message();
        } catch (const std::exception& unexpected) {
            QFAIL(unexpected.what());
        }
        Database other(dir.store());
        other.open();
        if (phase == SearchProgress::Phase::Connectivity) {
            QCOMPARE(message, QStringLiteral("已取消连通性检测。"));
            // The flood ran to its end; islink was not emptied. A server ends the statement at
            // the stop instead, unless it had ended before it was asked: none of its rows then,
            // never a part of them.
            const qint64 collapsed = count(other, QStringLiteral("select count(*) as n from islink"
                                                                 " where pa='P1' and pb='P1'"));
            if (testsOnServer() && collapsed == 0)
                QCOMPARE(count(other, QStringLiteral("select count(*) as n from islink")), 0);
            else
                QCOMPARE(collapsed, n - 1);
        } else {
            QCOMPARE(message, QStringLiteral("已取消求最短路。"));
            // Told after each iteration, the third time after three waves: P2 to P4 reached
            // with their rows, P4P5 keeping what remained of it. A server running batches of
            // iterations tells after each batch: what it told at the cancel is what is kept.
            if (!testsOnServer())
                QCOMPARE(stop.told, qint64(4));
            const qint64 k = stop.told;
            QCOMPARE(count(other, QStringLiteral("select count(*) as n from path")), k - 1);
            QCOMPARE(count(other, QStringLiteral("select count(*) as n from points where "
                                                 "status=2")),
                     k);
            QCOMPARE(count(other, QStringLiteral("select lengthDy as n from edges where "
                                                 "ecode='P%1P%2' and status=1")
                                      .arg(k)
                                      .arg(k + 1)),
                     1);
        }
    }
}

void TestSearch::cancelEndsServerStatement_data() {
    QTest::addColumn<bool>("connectivity");
    QTest::addColumn<int>("stopAfterMs");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("leftAlone"); // counts the rows the ended statement would write

    QTest::newRow("connectivity check's fill")
        << true << 300 << QStringLiteral("已取消连通性检测。")
        << QStringLiteral("select count(*) as n from islink");
    QTest::newRow("search's copy of the lengths")
        << false << 0 << QStringLiteral("已取消求最短路。")
        << QStringLiteral("select count(*) as n from edges where lengthDy is not null");
}

// On a server the user's stop ends a long statement of the search at once, however long it would
// run: the user is asked while it runs, it writes none of its rows, and the next search on the
// same connection runs.
void TestSearch::cancelEndsServerStatement() {
    if (!testsOnServer())
        QSKIP("a file's statement runs to its end: an interrupted write would undo the command");
    QFETCH(bool, connectivity);
    QFETCH(int, stopAfterMs);
    QFETCH(QString, message);
    QFETCH(QString, leftAlone);
    TempWorkDir dir;
    Database db;
    db.open();
    // A chain long enough for the server to walk it for seconds.
    constexpr int n = 100000;
    db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                           " select 1, 'P'||i, 'P'||i, i, 0, i=1, i=? from generate_series(1,?) i"),
            {n, n});
    db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length)"
                           " select 1, 'P'||i||'P'||(i+1), 'P'||i, 'P'||(i+1), TRUE, 1"
                           " from generate_series(1,?) i"),
            {n - 1});
    db.exec(QStringLiteral("analyze"));

    // Lets the search run for a while, then says stop.
    struct StopAfterWhile final : SearchProgress {
        QElapsedTimer clock;
        int stopAfterMs = 0;
        qint64 firstAsked = -1;
        qint64 stopped = -1;
        bool reached(Phase, qint64) override {
            if (firstAsked < 0)
                firstAsked = clock.elapsed();
            if (clock.elapsed() < stopAfterMs)
                return true;
            if (stopped < 0)
                stopped = clock.elapsed();
            return false;
        }
    } stop;
    stop.stopAfterMs = stopAfterMs;
    {
        WaveSearch search(db, ProjectId::User);
        QVERIFY(search.findBegin() && search.findEnd());
        search.setProgress(&stop);
        QString told;
        stop.clock.start();
        try {
            if (connectivity)
                search.checkConnected();
            else
                search.findRoute(LengthMode::HandEntered);
        } catch (const SearchCancelled& error) {
            told = error.message();
        } catch (const std::exception& unexpected) {
            QFAIL(unexpected.what());
        }
        const qint64 ended = stop.clock.elapsed();
        QCOMPARE(told, message);
        QVERIFY2(stop.firstAsked >= 0 && stop.firstAsked < 250,
                 qPrintable(QStringLiteral("first asked after %1 ms").arg(stop.firstAsked)));
        QVERIFY2(
            ended - stop.stopped < 1000,
            qPrintable(QStringLiteral("ended %1 ms after the stop").arg(ended - stop.stopped)));
    }
    Database other(dir.store());
    other.open();
    QCOMPARE(count(other, leftAlone), 0);

    // The program goes on: a search of a short chain on the same connection.
    db.exec(
        QStringLiteral("delete from edges where dprid=1 and Pcode1 not in ('P1','P2','P3','P4')"));
    db.exec(QStringLiteral("delete from points where dprid=1 and Pcode not in "
                           "('P1','P2','P3','P4','P5')"));
    db.exec(QStringLiteral("update points set isend=(Pcode='P5')"));
    WaveSearch search(db, ProjectId::User);
    QVERIFY(search.findBegin() && search.findEnd());
    QVERIFY(search.checkConnected());
    QCOMPARE(search.findRoute(LengthMode::HandEntered).value_or(RouteReport{}).message(),
             QStringLiteral("总长度：4\n\rP1--P2--P3--P4--P5"));
}

// The server ends the search's connection while the wave runs (as a restart does): the message
// says so, nothing of the search is kept, and the next search on the same store runs.
void TestSearch::serverGoneMidSearch() {
    if (!testsOnServer())
        QSKIP("needs the test server");
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 8, 1, 8);
    for (int i = 1; i < 8; ++i)
        addEdge(db, QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i + 1), 1);
    Database other(dir.store());
    other.open();
    // Ends the search's connection from `other` at its first call.
    struct EndingConnection final : SearchProgress {
        Database* other = nullptr;
        bool reached(Phase, qint64) override {
            if (Database* by = std::exchange(other, nullptr))
                DataSet(*by).execute(QStringLiteral(
                    "select pg_terminate_backend(pid) from pg_stat_activity"
                    " where datname = current_database() and pid <> pg_backend_pid()"));
            return true;
        }
    } ending;
    ending.other = &other;

    const auto search = [&db](SearchProgress* progress) {
        Transaction command(db, OnError::KeepWhatRan);
        WaveSearch wave(db, ProjectId::User);
        if (!wave.findBegin() || !wave.findEnd() || !wave.checkConnected())
            qFatal("no search");
        wave.setProgress(progress);
        const QString message =
            wave.findRoute(LengthMode::HandEntered).value_or(RouteReport{}).message();
        command.commit();
        return message;
    };
    QString failure;
    try {
        search(&ending);
    } catch (const StoreError& error) {
        failure = error.message();
    } catch (const std::exception& unexpected) {
        QFAIL(unexpected.what());
    }
    QVERIFY2(failure.contains(QStringLiteral("连接中断")), qPrintable(failure));
    QCOMPARE(count(other, QStringLiteral("select count(*) as n from path")), 0);
    QCOMPARE(count(other, QStringLiteral("select count(*) as n from islink")), 0);
    QCOMPARE(count(other, QStringLiteral("select count(*) as n from points where status<>0")), 0);

    QCOMPARE(search(nullptr), QStringLiteral("总长度：7\n\rP1--P2--P3--P4--P5--P6--P7--P8"));
}

// Two programs on one server store: an edge another program commits while the search runs is
// not part of it (the search finds the route of the graph as it was when it began); the next
// search takes it.
void TestSearch::searchSeesTheGraphAsItBegan() {
    if (!testsOnServer())
        QSKIP("a file store lets the other program write only after the search");
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 5, 1, 5);
    addEdges(db, QStringLiteral("P1P2:10 P2P3:10 P3P4:10 P4P5:10"));
    Database other(dir.store());
    other.open();
    // At the first report, after the first iteration and before the wave reaches P3, the other
    // program commits a shortcut from P3 to the end.
    struct Editing final : SearchProgress {
        Database* other = nullptr;
        bool reached(Phase, qint64) override {
            // Its arrival column filled too, so a search that saw the row would take it.
            if (Database* by = std::exchange(other, nullptr))
                by->exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,"
                                        "length,status,lengthDy) values (1,'P3P5','P3','P5',"
                                        "TRUE,1,0,1)"));
            return true;
        }
    } editing;
    editing.other = &other;

    const auto search = [&db](SearchProgress* progress) {
        WaveSearch wave(db, ProjectId::User);
        if (!wave.findBegin() || !wave.findEnd() || !wave.checkConnected())
            qFatal("no search");
        wave.setProgress(progress);
        return wave.findRoute(LengthMode::HandEntered).value_or(RouteReport{}).message();
    };
    QCOMPARE(search(&editing), QStringLiteral("总长度：40\n\rP1--P2--P3--P4--P5"));
    QVERIFY(!editing.other); // the edit ran during the search
    QCOMPARE(count(other, QStringLiteral(
                              "select count(*) as n from edges where dprid=1 and ecode='P3P5'")),
             1);
    QCOMPARE(search(nullptr), QStringLiteral("总长度：21\n\rP1--P2--P3--P5"));
}

// Runs `whileSearching` once the search program says it is mid-search, lets it go on, and
// answers its last line ("route " or "error " and the decoded text) once it has ended.
QString searchProgramOutcome(QProcess& program, const std::function<void()>& whileSearching) {
    const auto line = [&program] {
        while (!program.canReadLine())
            if (!program.waitForReadyRead(30000))
                return QString();
        return QString::fromUtf8(program.readLine()).trimmed();
    };
    if (line() != QLatin1String("searching"))
        return QStringLiteral("no search");
    whileSearching();
    program.write("go\n");
    const QString last = line();
    program.waitForFinished(30000);
    return last.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
           QString::fromUtf8(QByteArray::fromBase64(last.section(QLatin1Char(' '), 1).toLatin1()));
}

// Two programs on one store: while one searches, the other edits an edge the wave has not
// reached yet (nor the search's start rewritten). The search finds the route of the graph as it
// was when it began; the edit either goes through or is refused with a message that names the
// other program, in Chinese; both go on, and the next search takes the edit.
void TestSearch::twoProgramsSearchAndEdit() {
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 12, 1, 6);
    for (int i = 1; i < 12; ++i)
        addEdge(db, QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i + 1), 1);
    {
        // A search to P6 leaves the edges beyond it as they are.
        WaveSearch wave(db, ProjectId::User);
        QVERIFY(wave.findBegin() && wave.findEnd() && wave.checkConnected());
        QVERIFY(wave.findRoute(LengthMode::HandEntered));
        Transaction command(db);
        setEndFlag(db, ProjectId::User, QStringLiteral("P12"), EndFlag::End);
        command.commit();
    }
    const auto setLength = [&db](int length) {
        try {
            Transaction command(db);
            setEdgeLength(db, ProjectId::User, QStringLiteral("P11P12"), length);
            command.commit();
        } catch (const CommandError& error) {
            return error.message();
        } catch (const std::exception& other) {
            return QStringLiteral("unexpected error: ") + QString::fromUtf8(other.what());
        }
        return QString();
    };
    QStringList route;
    for (int i = 1; i <= 12; ++i)
        route << QStringLiteral("P%1").arg(i);
    const QString before =
        QStringLiteral("route 总长度：11\n\r") + route.join(QStringLiteral("--"));
    const QString after = QStringLiteral("route 总长度：15\n\r") + route.join(QStringLiteral("--"));

    QProcess searching;
    searching.setWorkingDirectory(dir.path());
    searching.start(QStringLiteral(SEARCH_PROGRAM), {dir.store()});
    QString refusal = QStringLiteral("not tried");
    QCOMPARE(searchProgramOutcome(searching, [&] { refusal = setLength(5); }), before);
    QVERIFY2(refusal.isEmpty() || refusal.contains(QStringLiteral("另一个程序")),
             qPrintable(refusal));

    QCOMPARE(setLength(5), QString());
    QProcess again;
    again.setWorkingDirectory(dir.path());
    again.start(QStringLiteral(SEARCH_PROGRAM), {dir.store()});
    QCOMPARE(searchProgramOutcome(again, [] {}), after);
}

void TestSearch::commandInsideTransactionJoinsIt() {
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

void TestSearch::lengthsWrittenOnlyWhereTheyChange_data() {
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

void TestSearch::lengthsWrittenOnlyWhereTheyChange() {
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
    if (db.dialect() == Database::Dialect::Postgres) {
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

void TestSearch::progressDialogShowsAndCancels() {
    QWidget owner;
    owner.show();
    SearchProgressDialog progress(&owner);
    QElapsedTimer clock;
    clock.start();
    qint64 points = 0;
    while (clock.elapsed() < 400) {
        QVERIFY(progress.reached(SearchProgress::Phase::Wave, ++points));
        QVERIFY(!progress.dialog().isVisible());
    }
    while (!progress.dialog().isVisible() && clock.elapsed() < 5000)
        QVERIFY(progress.reached(SearchProgress::Phase::Wave, ++points));
    QVERIFY(progress.dialog().isVisible());
    QVERIFY(progress.dialog().labelText().contains(QStringLiteral("正在求最短路")));
    progress.dialog().cancel();
    bool going = true;
    while (going && clock.elapsed() < 10000)
        going = progress.reached(SearchProgress::Phase::Wave, ++points);
    QVERIFY(!going);
}

void TestSearch::routeReadBeforeMessages() {
    // Another program searches the same file while this one's messages show: neither the
    // check's message nor "OK" holds the store, and the route reported is this search's own.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 5, 1, 5);
    addEdges(db, QStringLiteral("P1P2:3 P2P5:15 P1P3:7 P3P5:10 P3P4:1 P4P5:30"));
    Database other(dir.store());
    other.open();
    QString otherMessage;
    dialogs.onMessage = [&](const QString& text) {
        if (text == Connected) {
            other.exec(QStringLiteral("update points set memo='seen'"));
        } else if (text == QLatin1String("OK")) {
            other.exec(QStringLiteral("update points set isbegin=(pcode='P4') where dprid=1"));
            WaveSearch search(other, ProjectId::User);
            if (search.findBegin() && search.findEnd() && search.checkConnected())
                otherMessage =
                    search.findRoute(LengthMode::HandEntered).value_or(RouteReport{}).message();
        }
    };
    QElapsedTimer clock;
    clock.start();
    form.Button11Click();
    QVERIFY(clock.elapsed() < 4000); // nobody waited for a lock
    QCOMPARE(otherMessage, QStringLiteral("总长度：11\n\rP4--P3--P5"));
    QCOMPARE(dialogs.messages, (QStringList{Connected, QStringLiteral("OK"),
                                            QStringLiteral("总长度：17\n\rP1--P3--P5")}));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from path where ecode='P5P5'")), 1);
}

void TestSearch::algorithmsMatchReference() {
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

void TestSearch::graphReader() {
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

void TestSearch::graphReaderTexts_data() {
    QTest::addColumn<QString>("code"); // a null text is stored as NULL

    QTest::newRow("commas and colons") << QStringLiteral("1,2:3");
    QTest::newRow("quotes and backslash") << QStringLiteral("'\"\\{}");
    QTest::newRow("Chinese") << QStringLiteral("北京,站");
    QTest::newRow("beyond the 16-bit plane") << QStringLiteral("\U0001F697:7");
    QTest::newRow("spaces at the end") << QStringLiteral("P2 ");
    QTest::newRow("empty") << QStringLiteral("");
    QTest::newRow("NULL reads empty") << QString();
}

void TestSearch::graphReaderTexts() {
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

void TestSearch::aStarSettlesLess() {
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

void TestSearch::negativeLengths_data() {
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
    const QString apart = QStringLiteral("P1P4:3 P5P6:-1");
    for (const SearchAlgorithm a :
         {SearchAlgorithm::Dijkstra, SearchAlgorithm::AStar, SearchAlgorithm::BellmanFord})
        QTest::newRow(qPrintable(algorithmCaption(a) + QStringLiteral(", unreachable")))
            << apart << int(a) << QStringLiteral("总长度：3\n\rP1--P4");
}

void TestSearch::negativeLengths() {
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

void TestSearch::allPairsMatchDijkstra() {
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

void TestSearch::allPairsSizeLimit_data() {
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

void TestSearch::allPairsSizeLimit() {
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

void TestSearch::dijkstraThroughWindow() {
    // The demonstration project with Dijkstra: the wave's total and red route, the algorithm's
    // line after the route, and the wave's scratch columns left alone.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton6"))->click();
    QCOMPARE(form.algorithm(), SearchAlgorithm::Dijkstra);
    form.Button11Click();
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("还没有设置起点")});

    // Reached only over an edge without a length: the wave's two messages.
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:4 P2P3"));
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages, (QStringList{Connected, NoLength}));

    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    db.exec(QStringLiteral("update edges set status=7, lengthDy=-5"));
    db.exec(QStringLiteral("insert into islink (pa,pb) values ('x','y')"));
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.messages[0], Connected);
    QCOMPARE(dialogs.messages[1], QStringLiteral("OK"));
    const QStringList lines = dialogs.messages[2].split(QStringLiteral("\n\r"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0] + QStringLiteral("\n\r") + lines[1],
             QStringLiteral("总长度：672\n\rP1--P4--P7--P10"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Dijkstra算法：\\d+ 毫秒，处理 \\d+ 个质点$"))
                 .match(lines[2])
                 .hasMatch(),
             qPrintable(lines[2]));
    for (const char* code : {"P1P4", "P4P7", "P7P10"}) {
        const LineItem* line = form.drawing().findLine(QString::fromLatin1(code));
        QVERIFY(line);
        QCOMPARE(line->LineWidth(), 4);
        QCOMPARE(line->LineColor(), QColor(255, 0, 0));
    }
    QCOMPARE(form.drawing().findLine(QStringLiteral("P1P2"))->LineWidth(), 2);
    QCOMPARE(pathRows(db, QStringLiteral("P10")),
             (QStringList{QStringLiteral("P1/P1P4"), QStringLiteral("P4/P4P7"),
                          QStringLiteral("P7/P7P10"), QStringLiteral("P10/P10P10")}));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from edges where status<>7 or "
                                      "lengthDy<>-5")),
             0);
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from islink")), 1);
    QVERIFY(!form.distanceMatrixWindow());
}

void TestSearch::matrixWindow() {
    // Floyd on the demonstration project: the report, then the matrix window, its CSV, and a
    // double click that marks one pair's route alone.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    const QRect screen = form.screen()->availableGeometry();
    form.setGeometry(screen.left(), screen.top(), screen.width() / 2, screen.height() / 2);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton9"))->click();
    // The window opens once the messages are answered, not behind them.
    bool windowWithMessages = false;
    dialogs.onMessage = [&](const QString&) {
        windowWithMessages = windowWithMessages || form.distanceMatrixWindow();
    };
    form.Button11Click();
    QVERIFY(!windowWithMessages);
    QVERIFY(dialogs.messages.last().startsWith(
        QStringLiteral("总长度：672\n\rP1--P4--P7--P10\n\rFloyd算法：")));
    QVERIFY(dialogs.messages.last().endsWith(QStringLiteral("处理 12 个质点")));
    DistanceMatrixWindow* window = form.distanceMatrixWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("全源最短路"));
    // Beside the main window, where the screen has room for it.
    QVERIFY(!window->frameGeometry().intersects(form.frameGeometry()));
    QVERIFY(screen.contains(window->frameGeometry()));
    const DistanceMatrixModel& model = window->model();
    QCOMPARE(model.rowCount(), 12);
    QCOMPARE(model.headerData(9, Qt::Horizontal).toString(), QStringLiteral("P10"));
    QCOMPARE(model.data(model.index(0, 9)).toLongLong(), 672);
    QCOMPARE(model.data(model.index(9, 0)).toLongLong(), 672);
    QCOMPARE(model.data(model.index(3, 3)).toLongLong(), 0);

    QVERIFY(window->saveCsv(dir.file(QStringLiteral("m.csv"))));
    QFile csv(dir.file(QStringLiteral("m.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 14); // headings, 12 rows, the empty text after the last break
    QVERIFY(rows[0].startsWith(QStringLiteral(",P1,P2,P3,")));
    QCOMPARE(rows[1].section(QLatin1Char(','), 0, 1), QStringLiteral("P1,0"));
    QCOMPARE(rows[1].section(QLatin1Char(','), 10, 10), QStringLiteral("672"));
    QVERIFY(!window->saveCsv(dir.file(QStringLiteral("none/m.csv"))));
    QVERIFY(dialogs.messages.last().startsWith(QStringLiteral("不能写入文件")));

    // P2 to P5 over their own edge; the start-end route goes back to the drawn width.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTableView* table = window->table();
    table->scrollTo(model.index(1, 4));
    const QPoint cell = table->visualRect(model.index(1, 4)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      cell); // the press a double click ends
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(form.drawing().findLine(QStringLiteral("P2P5"))->LineWidth(), 4);
    QCOMPARE(form.drawing().findLine(QStringLiteral("P1P4"))->LineWidth(), 2);
    // The pair's total and route show in the window too.
    auto* pair = window->findChild<QLineEdit*>(QStringLiteral("pairLine"));
    QVERIFY(pair);
    QCOMPARE(pair->text(), QStringLiteral("P2 到 P5 的总长度：%1，路线：P2--P5")
                               .arg(model.data(model.index(1, 4)).toLongLong()));

    // A copy of a selection: its rows and columns under their headings.
    QCOMPARE(model.text(QLatin1Char('\t'), {0}, {0, 1}).split(QLatin1Char('\n'))[1],
             QStringLiteral("P1\t0\t194"));
}

void TestSearch::matrixWindowPlace_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("place"); // for a window of 640 by 420 on a screen of 1400 by 900

    QTest::newRow("room on the right") << QRect(100, 50, 600, 500) << QRect(700, 50, 640, 420);
    QTest::newRow("room on the left only") << QRect(700, 50, 600, 500) << QRect(60, 50, 640, 420);
    QTest::newRow("narrowed on the wider side")
        << QRect(400, 50, 650, 500) << QRect(0, 50, 400, 420);
    QTest::newRow("no room beside: below it, lower")
        << QRect(226, 116, 979, 552) << QRect(226, 668, 640, 232);
    QTest::newRow("room above only") << QRect(226, 300, 979, 580) << QRect(226, 0, 640, 300);
    QTest::newRow("no room: the screen's right edge, over the panel")
        << QRect(0, 0, 1300, 850) << QRect(760, 0, 640, 420);
    QTest::newRow("kept on the screen") << QRect(100, 700, 600, 150) << QRect(700, 480, 640, 420);
}

void TestSearch::matrixWindowPlace() {
    QFETCH(QRect, main);
    QFETCH(QRect, place);
    QCOMPARE(besideMainWindow(main, QSize(640, 420), QRect(0, 0, 1400, 900)), place);
}

QTEST_MAIN(TestSearch)
#include "tst_search.moc"
