// The commands driven without a window: scripted answers, silent or stopping progress, the store
// of a test.
#include "clearcommand.h"
#include "commanddialogs.h"
#include "commandprogress.h"
#include "database.h"
#include "dataset.h"
#include "edgebends.h"
#include "exportcommand.h"
#include "importcommand.h"
#include "projectcatalog.h"
#include "projectcommands.h"
#include "projectrows.h"
#include "projectunits.h"
#include "searchcommand.h"
#include "searchmessages.h"
#include "storetestsupport.h"
#include "transaction.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <deque>

namespace {

// Answers from a script; records everything shown and asked, in order, in `log`.
class ScriptedAnswers final : public CommandDialogs {
public:
    // A message goes into both lists: `log` keeps its place among the questions, `messages` lets a
    // test compare the texts without them.
    void message(const QString& text) override {
        log << text;
        messages << text;
    }
    // The question is logged before the script is looked at, so one answered by the default yes
    // still shows up in `log`. A scripted answer is used once: {false, true} declines the first
    // question and accepts the second.
    bool confirm(const QString& text) override {
        log << QStringLiteral("? ") + text;
        if (confirmations.empty())
            return true;
        const bool answer = confirmations.front();
        confirmations.pop_front();
        return answer;
    }
    // Logs the caption, and keeps the value the field was filled with in `offered`, so a test can
    // see what is proposed on a second try. A nullopt in the script cancels just as an empty
    // script does, while an empty string is an answer.
    std::optional<QString> inputText(const QString& caption, const QString&,
                                     const QString& value) override {
        log << QStringLiteral("? ") + caption;
        offered << value;
        if (inputs.empty())
            return std::nullopt;
        const std::optional<QString> answer = inputs.front();
        inputs.pop_front();
        return answer;
    }
    // Logs how many projects were offered, not which; the current project passed in is ignored.
    std::optional<ProjectId> chooseProject(const std::vector<ProjectInfo>& projects,
                                           ProjectId) override {
        log << QStringLiteral("? %1 projects").arg(projects.size());
        if (projectChoices.empty())
            return std::nullopt;
        const std::optional<ProjectId> answer = projectChoices.front();
        projectChoices.pop_front();
        return answer;
    }
    // The choices go into `options` and the preset is ignored, so a test that wants the preset has
    // to script it.
    std::optional<int> chooseOption(const QString& text, const QStringList& choicesOffered,
                                    int) override {
        log << QStringLiteral("? ") + text;
        options << choicesOffered;
        if (choices.empty())
            return std::nullopt;
        const std::optional<int> answer = choices.front();
        choices.pop_front();
        return answer;
    }
    // The three confirmWith... questions go through confirm(), so they draw on `confirmations` and
    // are logged as "? text" too. A yes returns the preset untouched, a no returns nullopt.
    std::optional<int> confirmWithFactor(const QString& text, const QList<int>&,
                                         int preset) override {
        return confirm(text) ? std::optional<int>(preset) : std::nullopt;
    }
    // A yes comes back with the option off, a no as nullopt; the two must not be mixed up, since
    // both look like "false" at a glance.
    std::optional<bool> confirmWithOption(const QString& text, const QString&) override {
        return confirm(text) ? std::optional<bool>(false) : std::nullopt;
    }
    std::optional<int> confirmWithChoice(const QString& text, const QStringList&,
                                         int preset) override {
        return confirm(text) ? std::optional<int>(preset) : std::nullopt;
    }

    QStringList log;                                     // messages, and questions as "? text"
    QStringList messages;                                // the messages alone
    std::deque<bool> confirmations;                      // none left: yes
    std::deque<std::optional<int>> choices;              // none left: cancel
    std::deque<std::optional<QString>> inputs;           // none left: cancel
    std::deque<std::optional<ProjectId>> projectChoices; // none left: cancel
    QStringList offered;                                 // the values the text inputs offered
    QList<QStringList> options;                          // the options of each choice asked
};

// A search progress that stops at its `stopAt`-th report; 0 never stops.
class StoppingSearch final : public SearchProgress {
public:
    explicit StoppingSearch(int stopAt) : m_left(stopAt) {}
    // False tells the search to stop. With stopAt 3 the count goes to 2, 1, 0 and the answers are
    // true, true, false. With 0 the first test succeeds and nothing is counted down.
    bool reached(Phase, qint64) override { return m_left == 0 || --m_left > 0; }

private:
    int m_left;
};

class SilentWork final : public WorkProgress {
public:
    // True lets the work go on, so a test cannot stop an import or an export through this class.
    bool step(qint64, qint64) override { return true; }
    void setLabel(const QString&) override {}
};

// Progress that never shows; the search stage numbered `stoppedStage` (0 the connectivity check,
// 1 the wave) stops at its `stopAt`-th report.
class ScriptedProgress final : public ProgressFactory {
public:
    // Stages are told apart by the order in which the search asks for its progress: the first
    // request is stage 0, the second stage 1. The count is not reset, so a test that stops a stage
    // needs a fresh factory for its search.
    std::unique_ptr<SearchProgress> searchProgress() override {
        return std::make_unique<StoppingSearch>(m_made++ == stoppedStage ? stopAt : 0);
    }
    std::unique_ptr<WorkProgress> workProgress(const QString& label) override {
        // Labels are kept in the order the work starts, which lets the import test check that
        // reading comes before importing.
        workLabels << label;
        return std::make_unique<SilentWork>();
    }

    // -1 matches no stage, since m_made starts at 0, so by default the searches run to their end.
    int stoppedStage = -1;
    int stopAt = 0;
    QStringList workLabels;

private:
    int m_made = 0;
};

// Logs each route edge marked into the same log as the messages.
class LoggingMarker final : public RouteMarker {
public:
    // Keeps a reference, so the log must outlive the marker; in search() the dialogs that own it
    // are declared first.
    explicit LoggingMarker(QStringList& log) : m_log(log) {}
    void markEdge(const QString& ecode) override { m_log << QStringLiteral("mark ") + ecode; }

private:
    QStringList& m_log;
};

// Points P1..Pn of the user project on a line, P`begin` and P`end` flagged (0: none).
void addPoints(Database& db, int n, int begin, int end) {
    // Point i lies at (10 * i, 0) and carries its code as its name too. The two flags are
    // independent: begin and end both 1 make P1 the start and the end at once, which the "start is
    // end" row relies on.
    for (int i = 1; i <= n; ++i)
        db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                               " values (1,?,?,?,0,?,?)"),
                {QStringLiteral("P%1").arg(i), QStringLiteral("P%1").arg(i), 10 * i, i == begin,
                 i == end});
}

// Connected edges of the user project written as "P1P2:7 P2P3" (no length: NULL).
void addEdges(Database& db, const QString& list) {
    // The code of the second point begins at the first "P" after position 0: in "P1P2:7" that is
    // index 2, giving P1 and P2; in "P10P11" it is index 3. The part before the colon, both codes
    // together, becomes the edge's code. Without a colon there is one part and the length is bound
    // as NULL.
    for (const QString& item : list.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char(':'));
        const qsizetype second = parts[0].indexOf(QLatin1Char('P'), 1);
        db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length)"
                               " values (1,?,?,?,?,?)"),
                {parts[0], parts[0].left(second), parts[0].mid(second), true,
                 parts.size() > 1 ? QVariant(parts[1].toLongLong()) : QVariant()});
    }
}

const QString Report = QStringLiteral("总长度：17\n\rP1--P3--P5");
// Three routes lead from P1 to P5: by P3 in 7 + 10 = 17, by P2 in 3 + 15 = 18, by P3 and P4 in 7 +
// 1 + 30 = 38. The first edge of the shortest route is not the shortest at P1, so a search that
// just takes the nearest point goes wrong. Report must change with these lengths.
const QString Roads = QStringLiteral("P1P2:3 P2P5:15 P1P3:7 P3P5:10 P3P4:1 P4P5:30");

// Turns the result into a word, so a failed comparison prints "NoEnd" and not a number. Found
// leaves the switch and returns below, which gives the function a value on that path without a
// default case; a compiler that checks switches can then point out a new result missing here.
const char* resultName(SearchOutcome::Result result) {
    switch (result) {
    case SearchOutcome::Result::NoStart:
        return "NoStart";
    case SearchOutcome::Result::NoEnd:
        return "NoEnd";
    case SearchOutcome::Result::NotConnected:
        return "NotConnected";
    case SearchOutcome::Result::NoLength:
        return "NoLength";
    case SearchOutcome::Result::Refused:
        return "Refused";
    case SearchOutcome::Result::Cancelled:
        return "Cancelled";
    case SearchOutcome::Result::Found:
        break;
    }
    return "Found";
}

// A GraphML file of three points and two edges, lengths 13 and 7.
QString writeGraph(const QString& fileName) {
    // The file is closed when `file` goes out of scope at the return, so the text is complete
    // before an import opens it.
    QFile file(fileName);
    // A graph that cannot be written ends the whole run, since the import rows would otherwise
    // fail for a reason unrelated to the import.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(fileName));
    file.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
        "  <key id=\"v_x\" for=\"node\" attr.name=\"x\" attr.type=\"double\"/>\n"
        "  <key id=\"v_y\" for=\"node\" attr.name=\"y\" attr.type=\"double\"/>\n"
        "  <key id=\"e_length\" for=\"edge\" attr.name=\"length\" attr.type=\"double\"/>\n"
        "  <graph id=\"G\" edgedefault=\"undirected\">\n"
        "    <node id=\"n0\"><data key=\"v_x\">10</data><data key=\"v_y\">21</data></node>\n"
        "    <node id=\"n1\"><data key=\"v_x\">110</data><data key=\"v_y\">20</data></node>\n"
        "    <node id=\"n2\"><data key=\"v_x\">10</data><data key=\"v_y\">-30</data></node>\n"
        "    <edge source=\"n0\" target=\"n1\"><data key=\"e_length\">13</data></edge>\n"
        "    <edge source=\"n0\" target=\"n2\"><data key=\"e_length\">7</data></edge>\n"
        "  </graph>\n"
        "</graphml>");
    return fileName;
}

} // namespace

// Each test opens its own Database in its own TempWorkDir and calls the commands directly. A
// function ending in _data fills the rows for the test of that name, so its columns must agree in
// name and type with the QFETCH lines there.
class TestCommands : public QObject {
    Q_OBJECT

private slots:
    void search_data();
    void search();
    void searchCancelled_data();
    void searchCancelled();
    void directions_data();
    void directions();
    void importTarget_data();
    void importTarget();
    void import_data();
    void import();
    void clear();
    void newProject_data();
    void newProject();
    void projectChanges();
    void exportFile_data();
    void exportFile();
};

void TestCommands::search_data() {
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("begin");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("edges");
    QTest::addColumn<int>("result");
    // What the command shows, asks of its steps and marks, in order; the last entry need only
    // begin the last one logged (an in-memory search adds its time).
    QTest::addColumn<QStringList>("log");

    using R = SearchOutcome::Result;
    namespace M = SearchMessages;
    // Six rows for each of three algorithms, 18 in all; the name in the row's title tells which
    // algorithm failed.
    const QList<std::pair<SearchAlgorithm, const char*>> algorithms{
        {SearchAlgorithm::Wave, "wave"},
        {SearchAlgorithm::Dijkstra, "Dijkstra"},
        {SearchAlgorithm::Floyd, "Floyd"}};
    for (const auto& [algorithm, name] : algorithms) {
        const int a = static_cast<int>(algorithm);
        const bool wave = algorithm == SearchAlgorithm::Wave;
        // What comes before a search on a connected network: the message that start and end are
        // connected, and for the wave the beforeWave step as well. The in-memory algorithms are
        // expected not to call that step.
        const QStringList toWave = wave ? QStringList{M::connected(), QStringLiteral("<wave>")}
                                        : QStringList{M::connected()};
        // Begin 0 flags no point. The single log entry shows that the search ends at the missing
        // start, before it checks the connection.
        QTest::addRow("%s no start", name) << a << 3 << 0 << 3 << QStringLiteral("P1P2:4 P2P3:5")
                                           << int(R::NoStart) << QStringList{M::noStart()};
        QTest::addRow("%s no end", name) << a << 3 << 1 << 0 << QStringLiteral("P1P2:4 P2P3:5")
                                         << int(R::NoEnd) << QStringList{M::noEnd()};
        // P3 has no edge here, so the check fails and neither the "connected" message nor the wave
        // step may appear.
        QTest::addRow("%s not connected", name)
            << a << 3 << 1 << 3 << QStringLiteral("P1P2:4") << int(R::NotConnected)
            << QStringList{M::notConnected()};
        // P2P3 exists without a length. The connectivity check passes, as it needs no lengths, and
        // the fault shows up afterwards; that is why `toWave` stands before the message.
        QTest::addRow("%s no length", name)
            << a << 3 << 1 << 3 << QStringLiteral("P1P2:4 P2P3") << int(R::NoLength)
            << toWave + QStringList{M::noLength()};
        // The found step comes before the "found" message, the marks follow in the order of the
        // route, and the report with the length closes the log.
        QTest::addRow("%s found", name)
            << a << 5 << 1 << 5 << Roads << int(R::Found)
            << toWave + QStringList{QStringLiteral("<found P1--P3--P5>"), M::found(),
                                    QStringLiteral("mark P1P3"), QStringLiteral("mark P3P5"),
                                    Report};
        // Start and end are the same point: the route is P1 alone with length 0, so no edge is
        // marked.
        QTest::addRow("%s start is end", name)
            << a << 2 << 1 << 1 << QStringLiteral("P1P2:4") << int(R::Found)
            << toWave + QStringList{QStringLiteral("<found P1>"), M::found(),
                                    QStringLiteral("总长度：0\n\rP1")};
    }
}

// Each outcome of the search command, by the wave and in memory: the messages in order, the
// steps told between them, the route marked between "OK" and the report.
void TestCommands::search() {
    QFETCH(int, algorithm);
    QFETCH(int, points);
    QFETCH(int, begin);
    QFETCH(int, end);
    QFETCH(QString, edges);
    QFETCH(int, result);
    QFETCH(QStringList, log);

    // Declared before db, so on leaving the test the directory is removed after db is destroyed.
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, points, begin, end);
    addEdges(db, edges);

    ScriptedAnswers dialogs;
    ScriptedProgress progress;
    // The marker and both steps write into the dialogs' own log. One list therefore holds
    // messages, steps and marks in the order they happened, which separate lists could not show.
    LoggingMarker marker(dialogs.log);
    SearchSteps steps;
    steps.marker = &marker;
    steps.beforeWave = [&dialogs] { dialogs.log << QStringLiteral("<wave>"); };
    // The route is read inside the step, so it must already be filled in when `found` is called.
    steps.found = [&dialogs](const SearchOutcome& found) {
        dialogs.log << QStringLiteral("<found %1>").arg(found.route->routeText());
    };
    const SearchOutcome outcome =
        SearchCommand(db, dialogs, progress)
            .run(ProjectId::User, SearchAlgorithm(algorithm), LengthMode::HandEntered, steps);

    QCOMPARE(resultName(outcome.result), resultName(SearchOutcome::Result(result)));
    // The sizes are compared first: the next two lines cut off and read the last entry, which
    // makes sense only when the lists are equally long.
    QCOMPARE(dialogs.log.size(), log.size());
    QCOMPARE(dialogs.log.mid(0, log.size() - 1), log.mid(0, log.size() - 1));
    QVERIFY2(dialogs.log.last().startsWith(log.last()), qPrintable(dialogs.log.last()));
    // The outcome repeats the text last shown, so a caller can use it without listening to the
    // dialogs.
    QCOMPARE(outcome.shown, dialogs.messages.last());
    // The start is reported even when the search fails later: the "no end" row still expects P1.
    // With begin 0 the code is empty.
    QCOMPARE(outcome.beginCode, begin ? QStringLiteral("P%1").arg(begin) : QString());
    // The end is looked for after the start, so it is known only when both exist. In the "no
    // start" row P3 is flagged as the end, yet endCode must be empty.
    const bool endFound = begin && end;
    QCOMPARE(outcome.endCode, endFound ? QStringLiteral("P%1").arg(end) : QString());
    // The route is there exactly when the result is Found, so a caller has to test for it before
    // reading it.
    QCOMPARE(outcome.route.has_value(), outcome.result == SearchOutcome::Result::Found);
    if (outcome.route) {
        QCOMPARE(outcome.route->points.first(), QStringLiteral("P%1").arg(begin));
        QCOMPARE(outcome.route->points.last(), QStringLiteral("P%1").arg(end));
        QVERIFY(outcome.settled > 0 || begin == end); // the wave arrives at once there
        // Floyd's matrix goes with the outcome for its window.
        QCOMPARE(outcome.memory && outcome.memory->matrix(),
                 SearchAlgorithm(algorithm) == SearchAlgorithm::Floyd);
    }
}

void TestCommands::searchCancelled_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<QStringList>("messages");

    // A chain long enough that the stage reports before it ends.
    QTest::newRow("connectivity check")
        << 0 << 3000 << 1 << QStringList{QStringLiteral("已取消连通性检测。")};
    // The wave row gets by with 20 points because the wave reports sooner; its third report stops
    // it. The connectivity check has passed by then, so its message comes before the cancelling
    // one. In the row above the first report stops the check and that message is missing.
    QTest::newRow("wave") << 1 << 20 << 3
                          << QStringList{SearchMessages::connected(),
                                         QStringLiteral("已取消求最短路。")};
}

// A search the user stops is told and answered Cancelled, not thrown; no route is reported.
void TestCommands::searchCancelled() {
    QFETCH(int, stage);
    QFETCH(int, points);
    QFETCH(int, stopAt);
    QFETCH(QStringList, messages);

    TempWorkDir dir;
    Database db;
    db.open();
    {
        // Up to 3000 points and 2999 edges go in as one transaction, not as 5999 separate ones.
        Transaction transaction(db);
        addPoints(db, points, 1, points);
        QStringList chain;
        // Builds "P1P2:1 P2P3:1 ..." with the start and the end at the two ends of the chain, so
        // the search has to go through every point.
        for (int i = 1; i < points; ++i)
            chain << QStringLiteral("P%1P%2:1").arg(i).arg(i + 1);
        addEdges(db, chain.join(QLatin1Char(' ')));
        transaction.commit();
    }
    ScriptedAnswers dialogs;
    ScriptedProgress progress;
    progress.stoppedStage = stage;
    progress.stopAt = stopAt;
    bool found = false;
    SearchSteps steps;
    // Stays false unless the found step is called, which a cancelled search must not do.
    steps.found = [&found](const SearchOutcome&) { found = true; };
    SearchOutcome outcome;
    // The outcome is declared outside the block so it can be checked afterwards; an exception is
    // caught just to fail with its text.
    try {
        outcome = SearchCommand(db, dialogs, progress)
                      .run(ProjectId::User, SearchAlgorithm::Wave, LengthMode::HandEntered, steps);
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    QCOMPARE(resultName(outcome.result), resultName(SearchOutcome::Result::Cancelled));
    QCOMPARE(dialogs.messages, messages);
    QCOMPARE(outcome.shown, messages.last());
    QVERIFY(!outcome.route);
    QVERIFY(!found);
}

void TestCommands::directions_data() {
    QTest::addColumn<int>("algorithm");
    // The place is stored as written when it is not empty; an empty one leaves the project without
    // a row in projectplaces.
    QTest::addColumn<QString>("place"); // the project's place; empty for none
    QTest::addColumn<bool>("handEntered");
    QTest::addColumn<QStringList>("lines");

    const QString whole =
        QStringLiteral("Kapuzinerstraße - via Cappuccini/Hans Weber Tyroler Landstraße");
    // The lengths are the stored ones divided by the project's factor 100: 20000 gives 200 metres,
    // 150000 gives 1500 metres, told as 1.5 kilometres. The turn is to the right because the route
    // goes north first and then east.
    const QStringList told{QStringLiteral("从 P1（北大街） 出发，沿 北大街 向北 200 米"),
                           QStringLiteral("右转进入 ") + whole + QStringLiteral(" 1.5 千米"),
                           QStringLiteral("到达 P3")};
    for (const auto& [algorithm, name] : {std::pair{SearchAlgorithm::Wave, "wave"},
                                          std::pair{SearchAlgorithm::Dijkstra, "Dijkstra"}}) {
        QTest::addRow("%s, on the earth", name)
            << int(algorithm) << QStringLiteral("lonlat v1") << true << told;
        QTest::addRow("%s, drawn", name) << int(algorithm) << QString() << true << QStringList();
        // "lonlatitude 3" begins with the same letters as a real place. It must not count as one,
        // so the place has to be recognised by more than its first six characters.
        QTest::addRow("%s, another place", name)
            << int(algorithm) << QStringLiteral("lonlatitude 3") << true << QStringList();
    }
    // Computed lengths are the canvas's pixels, a metre each: the file's factor is not theirs.
    QTest::newRow("wave, on the earth, computed lengths")
        << int(SearchAlgorithm::Wave) << QStringLiteral("lonlat v1") << false
        << QStringList{told[0], QStringLiteral("右转进入 ") + whole + QStringLiteral(" 300 米"),
                       told[2]};
    // A network too wide for a pixel a metre is drawn at ten metres a pixel.
    QTest::newRow("wave, on the earth at ten metres a pixel, computed lengths")
        << int(SearchAlgorithm::Wave)
        << QStringLiteral("lonlat v1 west=11 north=58 middle=57.5 scale=0.1 px=0 py=0") << false
        << QStringList{QStringLiteral("从 P1（北大街） 出发，沿 北大街 向北 2.0 千米"),
                       QStringLiteral("右转进入 ") + whole + QStringLiteral(" 3.0 千米"), told[2]};
}

// On a project that lies on the earth the route is told street by street: whole street names,
// the file's lengths, the turn from the bends of an edge walked against its stored order. Any
// other project keeps its list of points alone.
void TestCommands::directions() {
    QFETCH(int, algorithm);
    QFETCH(QString, place);
    QFETCH(bool, handEntered);
    QFETCH(QStringList, lines);

    TempWorkDir dir;
    Database db;
    db.open();
    const QString whole =
        QStringLiteral("Kapuzinerstraße - via Cappuccini/Hans Weber Tyroler Landstraße");
    {
        Transaction transaction(db);
        const QString point = QStringLiteral(
            "insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend) values (1,?,?,?,?,?,?)");
        // P1 lies at y 200 and P2 at y 0. Canvas y grows downwards, so this first leg runs north.
        db.exec(point, {QStringLiteral("P1"), QStringLiteral("北大街"), 0, 200, true, false});
        db.exec(point, {QStringLiteral("P2"), QStringLiteral("P2"), 0, 0, false, false});
        db.exec(point, {QStringLiteral("P3"), QStringLiteral("P3"), 300, 0, false, true});
        const QString edge = QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,"
                                            "length,lengthCal,memo) values (1,?,?,?,TRUE,?,?,?)");
        // Each edge has two lengths: `length` as entered, to be divided by the factor, and
        // `lengthCal` in canvas pixels. 20000 / 100 and 200 agree here, while 150000 / 100 = 1500
        // and 300 differ on purpose, so the rows show which one was used.
        db.exec(edge, {QStringLiteral("P1P2"), QStringLiteral("P1"), QStringLiteral("P2"), 20000,
                       200, QStringLiteral("北大街")});
        // Stored from P3 to P2: walked from P2 its bends come last first, eastwards at once.
        db.exec(edge, {QStringLiteral("P2P3"), QStringLiteral("P3"), QStringLiteral("P2"), 150000,
                       300, whole.left(50)});
        DataSet query(db);
        // The store numbers the edge itself, so its id has to be read back; the bends and the
        // whole street name are both tied to it.
        query.open(QStringLiteral("select id from edges where dprid=1 and Ecode='P2P3'"));
        const qint64 id = query.integer64(QStringLiteral("id"));
        // Walked from P2 the first bend is (100, -10), nearly due east, hence the right turn.
        // Taken in stored order it would be (100, -400), nearly straight north, and the turn would
        // be told wrongly.
        EdgeBendsWriter(db, ProjectId::User).write(id, {QPoint(100, -400), QPoint(100, -10)});
        // The memo above holds just the first 50 characters of the name. The expected lines
        // contain all of it, so the directions have to read it from wholetexts.
        db.exec(QStringLiteral("insert into wholetexts (rowtable,rowkey,col,dprid,text)"
                               " values ('edges',?,'memo',1,?)"),
                {id, whole});
        setLengthFactor(db, ProjectId::User, 100);
        if (!place.isEmpty())
            db.exec(QStringLiteral("insert into projectplaces (dprid, definition) values (1, ?)"),
                    {place});
        transaction.commit();
    }
    ScriptedAnswers dialogs;
    ScriptedProgress progress;
    QStringList found;
    SearchSteps steps;
    // Copies the directions at the moment of the step. Comparing them with the final outcome shows
    // they were not added later.
    steps.found = [&found](const SearchOutcome& outcome) { found = outcome.route->directions; };
    SearchOutcome outcome;
    try {
        outcome = SearchCommand(db, dialogs, progress)
                      .run(ProjectId::User, SearchAlgorithm(algorithm),
                           handEntered ? LengthMode::HandEntered : LengthMode::Computed, steps);
    } catch (const std::exception& error) {
        QFAIL(error.what());
    }
    QCOMPARE(resultName(outcome.result), resultName(SearchOutcome::Result::Found));
    // The route is the same in each row; place and length mode change only how it is told.
    QCOMPARE(outcome.route->routeText(), QStringLiteral("P1--P2--P3"));
    QCOMPARE(outcome.route->directions, lines);
    QCOMPARE(found, lines); // already told when the window records the search
}

void TestCommands::importTarget_data() {
    QTest::addColumn<std::optional<int>>("choice");
    QTest::addColumn<std::optional<ImportCommand::Target>>("target");

    // The number is the position of the answer among the choices offered: 0 makes a new project, 1
    // replaces the user project, and no answer gives no target.
    QTest::newRow("new project") << std::optional<int>(0)
                                 << std::optional(ImportCommand::Target::NewProject);
    QTest::newRow("user project") << std::optional<int>(1)
                                  << std::optional(ImportCommand::Target::UserProject);
    QTest::newRow("cancelled") << std::optional<int>() << std::optional<ImportCommand::Target>();
}

// The question of the import's target names the file and the new project's name.
void TestCommands::importTarget() {
    QFETCH(std::optional<int>, choice);
    QFETCH(std::optional<ImportCommand::Target>, target);

    TempWorkDir dir;
    Database db;
    db.open();
    ScriptedAnswers dialogs;
    dialogs.choices.push_back(choice);
    ScriptedProgress progress;
    ImportCommand command(db, dialogs, progress);
    // The test writes no roads.graphml, so the question and the suggested project name must come
    // from the file's name alone.
    QCOMPARE(command.askTarget(dir.file(QStringLiteral("roads.graphml"))), target);
    QCOMPARE(dialogs.log, QStringList{QStringLiteral("? 如何导入“roads.graphml”？")});
    QCOMPARE(dialogs.options, (QList<QStringList>{{QStringLiteral("导入为新项目“roads”"),
                                                   QStringLiteral("替换用户项目")}}));
    // The store's own file is refused before anything is asked.
    if (!testsOnServer()) {
        dialogs.log.clear();
        // A store on a server is not a file that could be picked, so this part runs with a local
        // store only. The empty log proves that the refusal comes before the question.
        QVERIFY_THROWS_EXCEPTION(CommandError, command.askTarget(dir.store()));
        QVERIFY(dialogs.log.isEmpty());
    }
}

void TestCommands::import_data() {
    QTest::addColumn<bool>("newProject");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("imported");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<qint64>("userPoints"); // the user project's points afterwards

    // The 3 points and 2 edges are those of writeGraph(), the 2 points and 1 edge those the test
    // puts into the user project. The file must therefore be read before the question is asked.
    const QString question = QStringLiteral("? 将以“g.graphml”中的 3 个质点、2 条边"
                                            "替换用户项目现有的 2 个质点、1 条边。\n是否继续？");
    QTest::newRow("replace refused")
        << false << false << false << QStringList{question} << qint64(2);
    QTest::newRow("replace accepted")
        << false << true << true << QStringList{question} << qint64(3);
    // A new project is made without a question.
    QTest::newRow("new project") << true << false << true << QStringList{} << qint64(2);
}

// An import that replaces the user project asks first and changes nothing when refused; one
// that makes a new project asks nothing. The report is left for the caller to show.
void TestCommands::import() {
    QFETCH(bool, newProject);
    QFETCH(bool, answer);
    QFETCH(bool, imported);
    QFETCH(QStringList, log);
    QFETCH(qint64, userPoints);

    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 2, 1, 2);
    addEdges(db, QStringLiteral("P1P2:4"));
    // Counted before the import, as the store has projects of its own; afterwards one more is
    // expected only for a new project.
    const qsizetype projects = listProjects(db).size();
    const QString file = writeGraph(dir.file(QStringLiteral("g.graphml")));

    ScriptedAnswers dialogs;
    // The new-project row scripts a no that should remain unused. If the command asked after all,
    // both the log and the result would show it.
    dialogs.confirmations.push_back(answer);
    ScriptedProgress progress;
    const ImportOutcome outcome = ImportCommand(db, dialogs, progress)
                                      .run(file, newProject ? ImportCommand::Target::NewProject
                                                            : ImportCommand::Target::UserProject);

    QCOMPARE(dialogs.log, log);
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(outcome.result == ImportOutcome::Result::Imported, imported);
    QCOMPARE(countProject(db, ProjectId::User).points, userPoints);
    QCOMPARE(listProjects(db).size(), projects + (imported && newProject ? 1 : 0));
    if (imported) {
        // The outcome names the project that received the data, the user project or the new one,
        // so the same counts serve both rows.
        QVERIFY(outcome.project);
        QCOMPARE(countProject(db, *outcome.project).points, qint64(3));
        QCOMPARE(countProject(db, *outcome.project).connectedEdges, qint64(2));
        QVERIFY2(outcome.report.startsWith(QStringLiteral("已从“g.graphml”导入 3 个质点、2 条边")),
                 qPrintable(outcome.report));
        // Reading and storing are two pieces of work with a label each. A declined import has
        // already read the file, so the labels are checked in this branch alone.
        QCOMPARE(progress.workLabels, (QStringList{QStringLiteral("正在读取“g.graphml”……"),
                                                   QStringLiteral("正在导入……")}));
    } else {
        // A question declined is not told again.
        QVERIFY(!outcome.project);
        QCOMPARE(outcome.report, QString());
    }
}

// Clearing empties the user project alone and tells what it held.
void TestCommands::clear() {
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 4, 1, 4);
    // P3P4 has no length but still counts as connected, which makes three edges.
    addEdges(db, QStringLiteral("P1P2:4 P2P3:5 P3P4"));
    // Taken before clearing, to show afterwards that the demonstration project was left alone.
    const ProjectCounts demo = countProject(db, ProjectId::Demonstration);
    // The counts returned are those from before the deletion; read later they would be 0.
    const ProjectCounts held = clearUserProject(db);
    QCOMPARE(held.points, qint64(4));
    QCOMPARE(held.connectedEdges, qint64(3));
    QCOMPARE(countProject(db, ProjectId::User).points, qint64(0));
    QCOMPARE(countProject(db, ProjectId::User).connectedEdges, qint64(0));
    QCOMPARE(countProject(db, ProjectId::Demonstration).points, demo.points);
    QCOMPARE(countProject(db, ProjectId::Demonstration).connectedEdges, demo.connectedEdges);
}

void TestCommands::newProject_data() {
    QTest::addColumn<QList<std::optional<QString>>>("answers");
    QTest::addColumn<QString>("made"); // the new project's name; empty: none made
    QTest::addColumn<QStringList>("offered");

    // 101 characters, a length the command refuses.
    const QString tooLong(101, QLatin1Char('x'));
    const QString firstOffer = QStringLiteral("新项目");
    QTest::newRow("cancelled") << QList<std::optional<QString>>{std::nullopt} << QString()
                               << QStringList{firstOffer};
    QTest::newRow("taken") << QList<std::optional<QString>>{QStringLiteral("路网")}
                           << QStringLiteral("路网") << QStringList{firstOffer};
    // A name refused is told and offered again as typed.
    QTest::newRow("too long, then taken")
        << QList<std::optional<QString>>{tooLong, QStringLiteral("路网")} << QStringLiteral("路网")
        << QStringList{firstOffer, tooLong};
    // An empty name is an answer and is refused, then offered again as the empty text. The cancel
    // after it ends the questions and no project is made.
    QTest::newRow("empty, then cancelled") << QList<std::optional<QString>>{QString(), std::nullopt}
                                           << QString() << QStringList{firstOffer, QString()};
}

void TestCommands::newProject() {
    QFETCH(QList<std::optional<QString>>, answers);
    QFETCH(QString, made);
    QFETCH(QStringList, offered);

    TempWorkDir dir;
    Database db;
    db.open();
    const qsizetype projects = listProjects(db).size();
    ScriptedAnswers dialogs;
    // Each answer serves one question, so the number of offers recorded tells how often the
    // command asked.
    dialogs.inputs.assign(answers.begin(), answers.end());
    const std::optional<ProjectId> created = ProjectCommands(db, dialogs).create();

    QCOMPARE(dialogs.offered, offered);
    // One refusal told for each name asked again.
    QCOMPARE(dialogs.messages.size(), offered.size() - 1);
    QCOMPARE(created.has_value(), !made.isEmpty());
    // A refused or cancelled name must leave no half-made project behind in the list.
    QCOMPARE(listProjects(db).size(), projects + (created ? 1 : 0));
    if (created)
        QCOMPARE(projectName(db, *created), made);
}

// Copy, rename, open and delete as the menu does them; the built-in projects refuse deletion.
void TestCommands::projectChanges() {
    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:4 P2P3:5"));
    ScriptedAnswers dialogs;
    ProjectCommands projects(db, dialogs);

    const ProjectId copy = projects.copy(ProjectId::User);
    QCOMPARE(countProject(db, copy).points, qint64(3));
    QVERIFY(projectName(db, copy).endsWith(QStringLiteral(" 副本")));

    // One answer for two renames: the first takes it, the second finds the script empty, which
    // means cancelled, so the name stays.
    dialogs.inputs = {QStringLiteral("复本")};
    QVERIFY(projects.rename(copy));
    QCOMPARE(projectName(db, copy), QStringLiteral("复本"));
    QVERIFY(!projects.rename(copy)); // cancelled
    QCOMPARE(projectName(db, copy), QStringLiteral("复本"));

    // Opening the project shown, or cancelling, opens nothing.
    dialogs.projectChoices = {copy, ProjectId::User, std::nullopt};
    // The three calls take one scripted choice each: another project is returned, the project
    // already shown gives nothing, and so does a cancel. The caller cannot tell the last two apart
    // and need not.
    QCOMPARE(projects.choose(ProjectId::User), std::optional<ProjectId>(copy));
    QCOMPARE(projects.choose(ProjectId::User), std::optional<ProjectId>());
    QCOMPARE(projects.choose(ProjectId::User), std::optional<ProjectId>());

    dialogs.log.clear();
    // The same question is asked twice. The no must leave the 3 points in place, and the yes then
    // removes them along with the project.
    dialogs.confirmations = {false, true};
    const QString question =
        QStringLiteral("? 删除项目“复本”和它的 3 个质点、2 条边？\n删除后不能撤销。");
    QVERIFY(!projects.remove(copy));
    QCOMPARE(countProject(db, copy).points, qint64(3));
    QVERIFY(projects.remove(copy));
    QCOMPARE(dialogs.log, (QStringList{question, question}));
    QCOMPARE(countProject(db, copy).points, qint64(0));

    dialogs.log.clear();
    // The user project is refused with an exception before any question, so the user is not asked
    // to confirm something that cannot be done; its points remain.
    QVERIFY_THROWS_EXCEPTION(CommandError, projects.remove(ProjectId::User));
    QVERIFY(dialogs.log.isEmpty());
    QCOMPARE(countProject(db, ProjectId::User).points, qint64(3));
}

void TestCommands::exportFile_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QString>("told");

    QTest::newRow("GraphML") << QStringLiteral("out.graphml")
                             << QStringList{QStringLiteral("out.graphml")}
                             << QStringLiteral("已将 3 个质点、2 条边导出到“out.graphml”。");
    // CSV and GeoJSON need two files. The second name comes from the first, with _edges or _points
    // put before the extension, and the message names both.
    QTest::newRow("CSV") << QStringLiteral("out.csv")
                         << QStringList{QStringLiteral("out.csv"), QStringLiteral("out_edges.csv")}
                         << QStringLiteral(
                                "已将 3 个质点、2 条边导出到“out.csv”和“out_edges.csv”。");
    QTest::newRow("GeoJSON") << QStringLiteral("out.geojson")
                             << QStringList{QStringLiteral("out.geojson"),
                                            QStringLiteral("out_points.geojson")}
                             << QStringLiteral("已将 3 个质点、2 条边导出到“out.geojson”（线）和"
                                               "“out_points.geojson”。");
    // File names beginning with "one" make exportFile() turn P2P3 into a one-way edge. The GraphML
    // file is then directed and holds three edges: P1P2 there and back, P2P3 once. Read back it
    // must still count as two.
    QTest::newRow("GraphML, one-way")
        << QStringLiteral("one.graphml") << QStringList{QStringLiteral("one.graphml")}
        << QStringLiteral("已将 3 个质点、2 条边（其中 1 条单向）导出到“one.graphml”；"
                          "文件是有向图，每条双向边写成来回两条边。");
    QTest::newRow("CSV, one-way")
        << QStringLiteral("one.csv")
        << QStringList{QStringLiteral("one.csv"), QStringLiteral("one_edges.csv")}
        << QStringLiteral("已将 3 个质点、2 条边（其中 1 条单向）导出到“one.csv”和“one_edges.csv”；"
                          "边文件的 oneway 列标出单向边。");
}

// The export writes its files and tells what went into which; read back, they hold the project.
void TestCommands::exportFile() {
    QFETCH(QString, file);
    QFETCH(QStringList, written);
    QFETCH(QString, told);

    TempWorkDir dir;
    Database db;
    db.open();
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:4 P2P3:5"));
    if (file.startsWith(QLatin1String("one")))
        db.exec(QStringLiteral("update edges set oneway=1 where dprid=1 and Ecode='P2P3'"));
    ScriptedAnswers dialogs;
    // The message is both returned and shown, once; the next line would fail if it were told
    // twice.
    QCOMPARE(exportProjectFile(db, dialogs, ProjectId::User, dir.file(file)), told);
    QCOMPARE(dialogs.messages, QStringList{told});
    for (const QString& name : written)
        QVERIFY2(QFileInfo::exists(dir.file(name)), qPrintable(name));

    ScriptedProgress progress;
    // The first file alone is named, so for CSV and GeoJSON the import has to find the second one
    // by itself. It makes a new project, which leaves the exported one untouched for comparison.
    const ImportOutcome back = ImportCommand(db, dialogs, progress).asProject(dir.file(file));
    QVERIFY(back.project);
    QCOMPARE(countProject(db, *back.project).points, qint64(3));
    QCOMPARE(countProject(db, *back.project).connectedEdges, qint64(2));
    // The comparison becomes 1 for the "one" files and 0 for the others, so an export that loses
    // the direction, or invents one, is noticed.
    QCOMPARE(countOneWayEdges(db, *back.project), qint64(file.startsWith(QLatin1String("one"))));
    if (!testsOnServer()) {
        dialogs.messages.clear();
        QString refusal;
        // The exception is caught by hand because its text is checked too. If nothing is thrown,
        // `refusal` stays empty and the check below fails.
        try {
            exportProjectFile(db, dialogs, ProjectId::User, dir.store());
        } catch (const CommandError& error) {
            refusal = error.message();
        }
        QVERIFY2(refusal.contains(QStringLiteral("是本程序正在使用的数据库文件")),
                 qPrintable(refusal));
        // The refusal is left to the caller to tell; the command itself shows nothing.
        QVERIFY(dialogs.messages.isEmpty());
    }
}

// No widgets are used here, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
