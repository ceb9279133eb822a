// The wave recorded iteration by iteration: it leaves the tables as a search that is not
// recorded, what it records is what the store held at each iteration, and any iteration's state
// is rebuilt as it was recorded.
#include "database.h"
#include "dataset.h"
#include "testsupport.h"
#include "transaction.h"
#include "waverecorder.h"
#include "wavesearch.h"

#include <QRandomGenerator>
#include <QTest>
#include <vector>

namespace {

// Project `dprid` made anew from "A B length" triples ("-" for no length; a fourth part ">" for
// an edge one-way from A to B), points P1..Pn.
void storeGraph(Database& db, ProjectId dprid, int points, const QStringList& edges, int begin,
                int end) {
    Transaction transaction(db);
    db.exec(QStringLiteral("delete from points where dprid=?"), {dprid.value()});
    db.exec(QStringLiteral("delete from edges where dprid=?"), {dprid.value()});
    for (int i = 1; i <= points; ++i)
        db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                               " values (?,?,?,?,?,?,?)"),
                {dprid.value(), QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i),
                 20 * (i % 10), 20 * (i / 10), i == begin, i == end});
    for (const QString& edge : edges) {
        const QStringList part = edge.split(QLatin1Char(' '));
        const QVariant length = part[2] == QLatin1String("-") ? QVariant() : QVariant(part[2]);
        db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length,"
                               "oneway) values (?,?,?,?,TRUE,?,?)"),
                {dprid.value(), part[0] + part[1], part[0], part[1], length,
                 part.size() > 3 && part[3] == QLatin1String(">") ? 1 : 0});
    }
    transaction.commit();
}

// A side x side grid of points, its edges' lengths drawn from [1, most] (1 makes every route of
// the same number of steps a tie), start and end at opposite corners.
QStringList gridEdges(int side, int most, quint32 seed) {
    QRandomGenerator rng(seed);
    QStringList edges;
    const auto code = [side](int r, int c) { return QStringLiteral("P%1").arg(r * side + c + 1); };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c + 1 < side)
                edges << code(r, c) + QLatin1Char(' ') + code(r, c + 1) + QLatin1Char(' ') +
                             QString::number(1 + rng.bounded(most));
            if (r + 1 < side)
                edges << code(r, c) + QLatin1Char(' ') + code(r + 1, c) + QLatin1Char(' ') +
                             QString::number(1 + rng.bounded(most));
        }
    return edges;
}

// Every column of every row of the search's tables, in id order (`path` without its ids, which
// keep counting from one search to the next).
QList<QVariantList> tableRows(Database& db) {
    QList<QVariantList> rows;
    DataSet query(db);
    const auto read = [&](const QString& sql, const QStringList& columns) {
        query.open(sql);
        for (query.first(); !query.eof(); query.next()) {
            QVariantList row;
            for (const QString& column : columns)
                row << query.value(column);
            rows << row;
        }
    };
    read(QStringLiteral("select * from points order by id"),
         {QStringLiteral("id"), QStringLiteral("dprid"), QStringLiteral("Pcode"),
          QStringLiteral("status"), QStringLiteral("isbegin"), QStringLiteral("isend")});
    read(QStringLiteral("select * from edges order by id"),
         {QStringLiteral("id"), QStringLiteral("dprid"), QStringLiteral("Ecode"),
          QStringLiteral("status"), QStringLiteral("length"), QStringLiteral("lengthDy")});
    read(QStringLiteral("select pcode, subpcode, ecode from path order by id"),
         {QStringLiteral("pcode"), QStringLiteral("subpcode"), QStringLiteral("ecode")});
    return rows;
}

// Runs the search on `dprid`, recorded through `observer` when there is one.
std::optional<RouteReport> search(Database& db, ProjectId dprid, WaveObserver* observer) {
    WaveSearch wave(db, dprid);
    if (!wave.findBegin() || !wave.findEnd())
        qFatal("no start or end");
    wave.setObserver(observer);
    return wave.findRoute(LengthMode::HandEntered);
}

// Records the wave and, at the end of each iteration, what the store holds then: the frontier
// (every connected edge of status 1, its arrival in `lengthDy`) and the points reached.
class CheckingRecorder final : public WaveObserver {
public:
    CheckingRecorder(Database& db, ProjectId dprid) : recorder(db, dprid), m_db(db), m_id(dprid) {}

    void arrivalsFound(qint64 clock, const std::vector<WaveArrival>& arrivals) override {
        recorder.arrivalsFound(clock, arrivals);
    }
    void stageRan(WaveStage stage, const QString& statement, qint64 rows) override {
        recorder.stageRan(stage, statement, rows);
    }
    void pointReached(const QString& pcode, const WaveArrival* over) override {
        recorder.pointReached(pcode, over);
    }
    void edgeLeft(qint64 id) override { recorder.edgeLeft(id); }
    void iterationDone(qint64 clock) override {
        const int before = recorder.record().iterations();
        recorder.iterationDone(clock);
        if (recorder.record().iterations() == before)
            return;
        live.push_back(recorder.liveState());
        clocks.push_back(clock);
        DataSet query(m_db);
        query.open(QStringLiteral("select id, lengthDy from edges where dprid=? and Relation=TRUE"
                                  " and status=1 order by id"),
                   {m_id.value()});
        QList<std::pair<qint64, QVariant>> stored;
        for (query.first(); !query.eof(); query.next()) {
            const QVariant arrival = query.value(QStringLiteral("lengthDy"));
            stored.append({query.integer64(QStringLiteral("id")),
                           arrival.isNull() ? QVariant() : QVariant(arrival.toLongLong())});
        }
        storedFrontier << stored;
        query.open(
            QStringLiteral("select pcode from points where dprid=? and status=2 order by pcode"),
            {m_id.value()});
        QStringList reached;
        for (query.first(); !query.eof(); query.next())
            reached << query.text(QStringLiteral("pcode"));
        storedReached << reached;
    }

    WaveRecorder recorder;
    std::vector<WaveState> live;
    std::vector<qint64> clocks; // the store's clock at the end of each iteration recorded
    QList<QList<std::pair<qint64, QVariant>>> storedFrontier;
    QList<QStringList> storedReached;

private:
    Database& m_db;
    ProjectId m_id;
};

// Graphs with ties, several arrivals at once, an edge from a point to itself, one without a
// length, one naming a point the project lacks, and a grid long enough for many keyframes.
void graphRows() {
    QTest::addColumn<int>("points");
    QTest::addColumn<QStringList>("edges");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::newRow("ties") << 16 << gridEdges(4, 1, 1) << 1 << 16;
    QTest::newRow("odd edges") << 6
                               << QStringList{QStringLiteral("P1 P1 1"), QStringLiteral("P1 P2 2"),
                                              QStringLiteral("P1 P3 2"), QStringLiteral("P2 P4 -"),
                                              QStringLiteral("P3 P9 1"), QStringLiteral("P3 P5 3"),
                                              QStringLiteral("P2 P5 3"), QStringLiteral("P5 P6 4")}
                               << 1 << 6;
    QTest::newRow("stuck") << 3 << QStringList{QStringLiteral("P1 P2 5"), QStringLiteral("P2 P3 -")}
                           << 1 << 3;
    QTest::newRow("grid") << 225 << gridEdges(15, 40, 7) << 8 << 218;
    // Every third edge one-way: entered from its first point only.
    QStringList oneWay = gridEdges(8, 9, 5);
    for (qsizetype i = 0; i < oneWay.size(); i += 3)
        oneWay[i] += QStringLiteral(" >");
    QTest::newRow("one-way grid") << 64 << oneWay << 5 << 60;
}

// Every iteration of `record` as its states say it, by the points' codes rather than the edges'
// ids, which each store numbers its own way: the clock, how far it advanced, the points reached,
// the edges arriving, the frontier and what each stage's statements ran and changed.
QStringList describe(const WaveRecord& record) {
    const auto edge = [&record](int index) {
        const WaveEdge& e = record.edges()[size_t(index)];
        return e.pcode1 + QLatin1Char('-') + e.pcode2;
    };
    QStringList lines;
    for (int k = 0; k < record.iterations(); ++k) {
        const WaveState state = record.stateAt(k);
        QStringList reached;
        for (int i = 0; i < state.reached; ++i)
            reached << record.reached()[size_t(i)].pcode;
        QStringList arrived;
        for (const int index : state.arrived)
            arrived << edge(index);
        QStringList frontier;
        for (const WaveFrontierEdge& entry : state.frontier)
            frontier << QStringLiteral("%1 from %2 at %3 by %4")
                            .arg(edge(entry.edge), entry.fromFirst ? u"1" : u"2")
                            .arg(entry.joined)
                            .arg(entry.hasLength ? QString::number(entry.arrival)
                                                 : QStringLiteral("-"));
        frontier.sort();
        QStringList stages;
        for (const WaveStageRun& run : state.stages)
            stages << QStringLiteral("%1x/%2").arg(run.runs).arg(run.rows);
        lines << QStringLiteral("%1: clock %2 (+%3) reached %4 arrived %5 frontier %6 stages %7")
                     .arg(k)
                     .arg(state.clock)
                     .arg(state.minimum)
                     .arg(reached.join(QLatin1Char(',')), arrived.join(QLatin1Char(',')),
                          frontier.join(QLatin1Char(',')), stages.join(QLatin1Char(' ')));
    }
    return lines;
}

} // namespace

class TestWaveRecording : public QObject {
    Q_OBJECT

private slots:
    void tablesAsAfterNormalSearch_data() { graphRows(); }
    void tablesAsAfterNormalSearch();
    void recordIsWhatTheStoreHeld_data() { graphRows(); }
    void recordIsWhatTheStoreHeld();
    void demonstrationAlikeOnEveryEngine();
};

void TestWaveRecording::tablesAsAfterNormalSearch() {
    QFETCH(int, points);
    QFETCH(QStringList, edges);
    QFETCH(int, begin);
    QFETCH(int, end);
    TempWorkDir dir;
    Database db;
    db.open();
    storeGraph(db, ProjectId::User, points, edges, begin, end);

    const std::optional<RouteReport> normal = search(db, ProjectId::User, nullptr);
    const QList<QVariantList> afterNormal = tableRows(db);
    WaveRecorder recorder(db, ProjectId::User);
    const std::optional<RouteReport> recorded = search(db, ProjectId::User, &recorder);
    QCOMPARE(tableRows(db), afterNormal);
    QCOMPARE(recorded.has_value(), normal.has_value());
    QVERIFY(recorder.record().iterations() > 0);
}

void TestWaveRecording::recordIsWhatTheStoreHeld() {
    QFETCH(int, points);
    QFETCH(QStringList, edges);
    QFETCH(int, begin);
    QFETCH(int, end);
    TempWorkDir dir;
    Database db;
    db.open();
    storeGraph(db, ProjectId::User, points, edges, begin, end);

    CheckingRecorder checking(db, ProjectId::User);
    search(db, ProjectId::User, &checking);
    const WaveRecord& record = checking.recorder.record();
    QCOMPARE(size_t(record.iterations()), checking.live.size());
    for (int k = 0; k < record.iterations(); ++k) {
        const WaveState& live = checking.live[size_t(k)];
        // The frontier recorded is the store's: the same edges, arriving at the same clock.
        QList<std::pair<qint64, QVariant>> frontier;
        for (const WaveFrontierEdge& edge : live.frontier)
            frontier.append({record.edges()[size_t(edge.edge)].id,
                             edge.hasLength ? QVariant(edge.arrival) : QVariant()});
        std::sort(frontier.begin(), frontier.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        QCOMPARE(frontier, checking.storedFrontier[k]);
        QStringList reached;
        for (int i = 0; i < live.reached; ++i)
            reached << record.reached()[size_t(i)].pcode;
        reached.sort();
        QCOMPARE(reached, checking.storedReached[k]);
        // The clock and how far it advanced are the store's, not the recorder's own.
        QCOMPARE(live.clock, checking.clocks[size_t(k)]);
        QCOMPARE(live.minimum,
                 checking.clocks[size_t(k)] - (k > 0 ? checking.clocks[size_t(k - 1)] : 0));
        // And any iteration is rebuilt as it was live.
        QVERIFY2(record.stateAt(k) == live, qPrintable(QStringLiteral("iteration %1").arg(k)));
    }
}

// The demonstration project recorded in the store under test takes the same steps as in a file
// beside it, each stage changing the same rows; the statements recorded are those the store's
// own engine ran.
void TestWaveRecording::demonstrationAlikeOnEveryEngine() {
    TempWorkDir dir;
    struct Recorded {
        bool routed = false;
        QStringList steps;
        QStringList statements; // as recorded, then as the engine spells them
    };
    const auto record = [](Database& db) {
        db.open();
        WaveRecorder recorder(db, ProjectId::Demonstration);
        Recorded recorded;
        recorded.routed = search(db, ProjectId::Demonstration, &recorder).has_value();
        recorded.steps = describe(recorder.record());
        for (int stage = 0; stage < WaveStageCount; ++stage)
            if (const QString& ran = recorder.record().statement(WaveStage(stage)); !ran.isEmpty())
                recorded.statements << ran << waveStatementText(db, WaveStage(stage));
        return recorded;
    };
    Database store;
    const Recorded here = record(store);
    Database file(dir.file(QStringLiteral("beside.mdb")));
    const Recorded beside = record(file);
    QVERIFY(here.routed && beside.routed);
    QVERIFY(here.steps.size() > 3);
    QCOMPARE(here.steps, beside.steps);
    for (qsizetype i = 0; i + 1 < here.statements.size(); i += 2)
        QCOMPARE(here.statements[i], here.statements[i + 1]);
    if (testsOnServer())
        QVERIFY(waveStatementText(store, WaveStage::IncidentEdges)
                    .contains(QStringLiteral("lumbrel_frontier")));
}

QTEST_MAIN(TestWaveRecording)
#include "tst_waverecording.moc"
