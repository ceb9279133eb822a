// The wave search stopped or crossed: the user's cancel, a server's time limit and lost
// connection, and another program that edits or searches the same store meanwhile.
#include "database.h"
#include "dataset.h"
#include "graphedits.h"
#include "searchfixture.h"
#include "storeerror.h"
#include "storetestsupport.h"
#include "wavesearch.h"
#include "wavestatements.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <functional>
#include <utility>

using namespace fixture;

namespace {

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

} // namespace

class TestWaveInterrupts : public QObject {
    Q_OBJECT

private slots:
    void serverTimeLimitEndsTheSearch();
    void cancelKeepsEarlierEffects();
    void cancelEndsServerStatement_data();
    void cancelEndsServerStatement();
    void serverGoneMidSearch();
    void searchSeesTheGraphAsItBegan();
    void twoProgramsSearchAndEdit();
};

// A batch of iterations that the server itself ends, at the time limit the database sets for a
// statement, ends a search that no one watches with the server's reason: it is not run again in
// smaller steps.
void TestWaveInterrupts::serverTimeLimitEndsTheSearch() {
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

void TestWaveInterrupts::cancelKeepsEarlierEffects() {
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

void TestWaveInterrupts::cancelEndsServerStatement_data() {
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
void TestWaveInterrupts::cancelEndsServerStatement() {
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
        // Asked within a second, as the window repaints: a statement the server runs unwatched
        // keeps the user waiting for seconds, while a busy machine may delay the first ask by
        // a few hundred milliseconds.
        QVERIFY2(stop.firstAsked >= 0 && stop.firstAsked < 1000,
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
void TestWaveInterrupts::serverGoneMidSearch() {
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
void TestWaveInterrupts::searchSeesTheGraphAsItBegan() {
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

// Two programs on one store: while one searches, the other edits an edge the wave has not
// reached yet (nor the search's start rewritten). The search finds the route of the graph as it
// was when it began; the edit either goes through or is refused with a message that names the
// other program, in Chinese; both go on, and the next search takes the edit.
void TestWaveInterrupts::twoProgramsSearchAndEdit() {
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

QTEST_MAIN(TestWaveInterrupts)
#include "tst_waveinterrupts.moc"
