// The search command through the main window: its messages, the route it reports and marks on
// the drawing, the store's errors it shows and the progress dialog.
#include "database.h"
#include "dataset.h"
#include "lineitem.h"
#include "memorysearch.h"
#include "searchfixture.h"
#include "searchprogressdialog.h"
#include "storeerror.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "wavesearch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <cmath>

using namespace fixture;

namespace {

// Lines of a drawing as far as the report touches them: width and colour by edge code.
class RecordingMarker final : public RouteMarker {
public:
    // Both records are kept because they answer different questions: the list shows the order of
    // marking and any repeat, while the hash shows the drawing's final state. Nothing here sets a
    // width back, so marks from an earlier search stay until the marker itself is gone.
    void markEdge(const QString& ecode) override {
        marked << ecode;
        lines[ecode] = 4;
    }
    QStringList marked;
    QHash<QString, int> lines; // width; absent means the default, 2
};

} // namespace

// Each test builds its own working directory, scripted dialogs and window, so no rows or messages
// carry over from one test to the next. The directory is declared first and the window after the
// dialogs: destruction runs in reverse, and the window goes before the things it was built on.
class TestSearchWindow : public QObject {
    Q_OBJECT

private slots:
    void preconditionMessages();
    void reportExample();
    void oneEdgeRoute();
    void markingStaysAcrossSearches();
    // Qt Test runs the private slots as test functions and pairs a slot ending in _data with the
    // one of the same name without it. Renaming one of the pair without the other breaks the link.
    void severalArrivalsInOneIteration_data();
    void severalArrivalsInOneIteration();
    void noLengthLeftOnFrontier();
    void negativeMinimum();
    void startEqualsEnd();
    void totalBeyond32Bits();
    void computedLengthMode();
    void routeMarkedOnDrawing();
    void chainRoute();
    void searchMessages_data();
    void searchMessages();
    void badLengthRefusedByEveryAlgorithm_data();
    void badLengthRefusedByEveryAlgorithm();
    void endsGoneBeforeTheSearch_data();
    void endsGoneBeforeTheSearch();
    void errorKeepsEarlierEffects_data();
    void errorKeepsEarlierEffects();
    void progressDialogShowsAndCancels();
    void routeReadBeforeMessages();
    void dijkstraThroughWindow();
};

// The window is taken through three refusals in the order the search tests for them: no start, no
// end, no connection. The value 7 written to status is a mark that the search would overwrite if
// it reset its columns, so an unchanged count of sevens proves it stopped earlier.
void TestSearchWindow::preconditionMessages() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 0, 0);
    addEdges(db, QStringLiteral("P1P2:4 P2P3:5"));
    db.exec(QStringLiteral("update edges set status=7"));
    // The number of rows is read back instead of being assumed from the two edges above, so the
    // later comparisons hold however many rows the store keeps for an edge.
    const qint64 edgeRows = count(db, QStringLiteral("select count(*) as n from edges"));

    form.Button11Click();
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("还没有设置起点")});
    QCOMPARE(form.beginCode(), QString());

    // The end code matches none of P1 to P3, so a start exists but no end does. The start is
    // expected to show in the window even though the search is refused.
    setEnds(db, QStringLiteral("P1"), QStringLiteral("none"));
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("还没有设置终点")});
    QCOMPARE(form.beginCode(), QStringLiteral("P1"));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from edges where status=7")), edgeRows);

    // Not connected: islink is emptied, the search columns are left alone.
    addPoint(db, QStringLiteral("P4"), 0, 0, false, true);
    // P4 has no edges and must be the only end point. With the flag left on another point, the
    // search could take that one and find a connection.
    db.exec(QStringLiteral("update points set isend=FALSE where pcode<>'P4'"));
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages, QStringList{NotConnected});
    QCOMPARE(form.endCode(), QStringLiteral("P4"));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from islink")), 0);
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from edges where status=7")), edgeRows);
}

void TestSearchWindow::reportExample() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    RecordingMarker marker;
    form.setRouteMarker(&marker);
    Database& db = form.ADOConnection1;
    addPoints(db, 5, 1, 5);
    // Three routes compete: P1-P2-P5 is 3+15=18, P1-P3-P5 is 7+10=17, and P1-P3-P4-P5 is
    // 7+1+30=38. The first edge of the winner is longer than P1P2, so a choice made by the nearest
    // point alone would give 18.
    addEdges(db, QStringLiteral("P1P2:3 P2P5:15 P1P3:7 P3P5:10 P3P4:1 P4P5:30"));

    form.Button11Click();
    const QString total = QStringLiteral("总长度：17\n\rP1--P3--P5");
    QCOMPARE(dialogs.messages, (QStringList{Connected, QStringLiteral("OK"), total}));
    // The separator is line feed and then carriage return, the reverse of the usual pair. Checking
    // the bytes keeps the order from being swapped; the P after the second escape is no hex digit,
    // so the escape ends there.
    QVERIFY(dialogs.messages.last().toUtf8().contains("17\x0a\x0dP1"));
    QCOMPARE(marker.marked, (QStringList{QStringLiteral("P1P3"), QStringLiteral("P3P5")}));
    // Each expected text is a point and the edge by which the route leaves it. The last row closes
    // the route: it carries the end point and its code written twice, which is no edge, and so the
    // marker above received only two codes.
    QCOMPARE(pathRows(db, QStringLiteral("P5")),
             (QStringList{QStringLiteral("P1/P1P3"), QStringLiteral("P3/P3P5"),
                          QStringLiteral("P5/P5P5")}));
    QCOMPARE(form.beginCode(), QStringLiteral("P1"));
    QCOMPARE(form.endCode(), QStringLiteral("P5"));
}

// The route runs from P2 to P1, against the order in the edge's code. The stored and marked code
// must still be P1P2, because a code built from the walking direction, P2P1, would name no line on
// the drawing.
void TestSearchWindow::oneEdgeRoute() {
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

void TestSearchWindow::markingStaysAcrossSearches() {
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
    // Three lines are P1P2 and P2P3 from the first search and P1P4 from the second. A fourth would
    // be P3P3, marked by mistaking the closing row for the self-loop of the same code.
    QCOMPARE(marker.lines.keys().size(), 3);
    for (const char* line : {"P1P2", "P2P3", "P1P4"})
        QCOMPARE(marker.lines.value(QString::fromLatin1(line)), 4);
}

// When several edges run out in the same iteration, the end point takes precedence. In the first
// case P1P2 and P1P4 both use up their 5 together; P4 is the end, so the search closes there and
// P2 is not moved, although its edge comes first. In the second case P4 is an ordinary point
// reached twice at 5+3=8, and the first edge in the store's order, P2P4, gives it its route, for a
// total of 8+10=18.
void TestSearchWindow::severalArrivalsInOneIteration_data() {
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

void TestSearchWindow::severalArrivalsInOneIteration() {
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
    // Five points are stored in each case, even where the edges name fewer. The unconnected ones
    // must neither stop the search nor appear among the reached points.
    addPoints(db, 5, 1, end);
    addEdges(db, edges);
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), message);
    const QString endCode = QStringLiteral("P%1").arg(end);
    QCOMPARE(pathRows(db, endCode), endRows);
    // Touching the end point finishes the search without counting it as reached, so its status
    // stays 0. That is why it is missing from the expected list of reached points.
    QCOMPARE(pointStatus(db, endCode), 0);
    // Every reached point has exactly one route.
    DataSet reached(db);
    reached.open(QStringLiteral("select pcode from points where dprid=1 and status=2 order by id"));
    QStringList reachedCodes;
    for (reached.first(); !reached.eof(); reached.next()) {
        reachedCodes << reached.text(QStringLiteral("pcode"));
        const QStringList rows = pathRows(db, reached.text(QStringLiteral("pcode")));
        // A row written twice for a point would shrink the set below the list. Comparing the two
        // sizes finds the repeat without naming the expected rows of each point.
        QCOMPARE(QSet<QString>(rows.begin(), rows.end()).size(), rows.size());
    }
    // An iteration whose arrivals touch the end point moves no other point.
    QCOMPARE(reachedCodes.join(QLatin1Char(' ')), reachedPoints);
    if (!passedOver.isEmpty()) {
        DataSet edge(db);
        edge.open(QStringLiteral("select status, lengthDy from edges where dprid=1 and ecode=?"),
                  {passedOver});
        // The edge that arrived second is used up, with nothing left of its length, and carries
        // status 2, so it is off the frontier. Left on it with a remainder of 0, it would be the
        // minimum again in the next iteration.
        QCOMPARE(edge.integer(QStringLiteral("status")), 2);
        QCOMPARE(edge.integer(QStringLiteral("lengthDy")), 0);
    }
}

// P2P3 has no length, yet the connectivity check passes because it looks only at whether edges
// join the points. The wave reaches P2 after 4 and then finds no length to advance by; it must
// report that and not loop, treat the gap as zero or show OK.
void TestSearchWindow::noLengthLeftOnFrontier() {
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

// The negative edge is walked like the others: -3+5 gives 2. The note that follows names the edge
// and its length, and comes after the same separator that divides the total from the route.
void TestSearchWindow::negativeMinimum() {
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

// With the start also the end, the route is a single point of total 0. The table holds only the
// closing row P2/P2P2, and although a self-loop of that very code exists, with length 6, it must
// be neither walked nor marked.
void TestSearchWindow::startEqualsEnd() {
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

// Each length fits a signed 32-bit integer, whose limit is 2147483647, but their sum does not:
// kept in 32 bits, 4000000000 would wrap to -294967296. Totals therefore need 64 bits even though
// single lengths are limited to 32.
void TestSearchWindow::totalBeyond32Bits() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 3, 1, 3);
    addEdges(db, QStringLiteral("P1P2:2000000000 P2P3:2000000000"));
    form.Button11Click();
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：4000000000\n\rP1--P2--P3"));
}

void TestSearchWindow::computedLengthMode() {
    // The demonstration project in the computed mode: lengths come from the coordinates, and
    // the user project's rows take no part.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    addPoints(db, 2, 1, 2);
    // The user's project has a P1P2 of length 1, the same code as an edge of the demonstration. If
    // rows were picked by code without the project number, this length would slip into the result.
    addEdges(db, QStringLiteral("P1P2:1"));
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->click();
    QVERIFY(!form.handEnteredLengths());
    // Only the messages of the search itself are to be counted below, so whatever the clicks on
    // the radio buttons may have shown is dropped first.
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
        // Both joined points are tied to project 2 as well as to their code. P1 and P2 exist in
        // both projects here, and without that condition the user's coordinates could be joined to
        // the demonstration's edges.
        lengths.open(QStringLiteral("select a.px as x1, a.py as y1, b.px as x2, b.py as y2 from"
                                    " edges e join points a on a.pcode=e.pcode1 and a.dprid=2"
                                    " join points b on b.pcode=e.pcode2 and b.dprid=2"
                                    " where e.dprid=2 and e.ecode=?"),
                     {ecode});
        // The order of the two ends does not matter, because the differences are squared; the same
        // length comes out whichever way the route walks the edge.
        const double dx =
            lengths.integer(QStringLiteral("x1")) - lengths.integer(QStringLiteral("x2"));
        const double dy =
            lengths.integer(QStringLiteral("y1")) - lengths.integer(QStringLiteral("y2"));
        // The cast drops the fraction of each edge before it is added, as the search does.
        // Truncating only the sum would differ: two edges of 2.9 give 2+2=4 this way, but 5.8 cut
        // once gives 5.
        sum += qint64(std::sqrt(dx * dx + dy * dy));
    }
    QCOMPARE(run.report.total, sum);
    QCOMPARE(run.report.points.front(), QStringLiteral("P1"));
    QCOMPARE(run.report.points.back(), QStringLiteral("P10"));
}

void TestSearchWindow::routeMarkedOnDrawing() {
    // The demonstration project through the window: the route's lines turn 4 wide and red on the
    // drawing, the others stay as drawn, and the next refresh draws them all anew.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    form.Button11Click();
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：672\n\rP1--P4--P7--P10"));

    // The middle code is written in lower case here, while dijkstraThroughWindow asks for P4P7.
    // Both spellings must find a marked line, so an exact comparison of codes in the lookup would
    // fail one of the two tests.
    const QStringList route{QStringLiteral("P1P4"), QStringLiteral("p4p7"),
                            QStringLiteral("P7P10")};
    for (const QString& code : route) {
        const LineItem* line = form.drawing().findLine(code);
        // QVERIFY returns from the test when the line is missing, which keeps the next statements
        // from following a null pointer.
        QVERIFY(line);
        QCOMPARE(line->LineWidth(), 4);
        QCOMPARE(line->LineColor(), QColor(255, 0, 0));
    }
    const LineItem* other = form.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(other);
    QCOMPARE(other->LineWidth(), 2);

    form.Button3Click();
    // The line is looked up again after the refresh, because a pointer taken before it may belong
    // to an item that the redraw has replaced.
    QCOMPARE(form.drawing().findLine(QStringLiteral("P1P4"))->LineWidth(), 2);
}

// Forty points in a chain, each edge 2 long, make a route of 39 edges and total 78. It is long
// enough to show a step lost or put out of order while the end point's route is put together.
void TestSearchWindow::chainRoute() {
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
    // This direct edge touches the end point and lies on the frontier from the first iteration.
    // Its 1000 must lose to the chain's 78, so the search may not stop merely because the end
    // point is adjacent to the start.
    addEdge(db, QStringLiteral("P1"), QStringLiteral("P%1").arg(n), 1000);
    const QString end = QStringLiteral("P%1").arg(n);
    form.Button11Click();
    // The number fills the first marker in its own call, and the two texts fill the others in one
    // call together, so nothing inside the first text can be taken for a marker.
    QCOMPARE(dialogs.messages.last(), QStringLiteral("总长度：%1\n\r%2--%3")
                                          .arg(2 * (n - 1))
                                          .arg(route.join(QStringLiteral("--")), end));
    QCOMPARE(pathRows(db, end), expected << end + QLatin1Char('/') + end + end);
    // The end point has 40 rows, one for each of the 39 edges and the closing one. P2 to P39 add
    // one row each, 38 in all, and the start has none: 40+38=78. Storing a full route for every
    // reached point would make the table grow with the square of the chain.
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from path")), 2 * (n - 1));
}

// In the case of two starts, P2 stands first in the store while P10 would come first if the codes
// were sorted as text. Taking P10 would give a total of 1 instead of 5, so the message shows which
// start was used.
void TestSearchWindow::searchMessages_data() {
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
    // P3 stands before P2, so it is the end. P2 is also flagged and is nearer, but passing it at
    // distance 1 must not finish the search.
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
        // The update has no condition and spoils both edges. The message must name P1P2, the first
        // in the store's order.
        QTest::newRow("length beyond 32 bits")
            << "P1* P2 P3!"
            << "P1P2:4 P2P3:5"
            << "update edges set length=9000000000000000000"
            << bad.arg(QStringLiteral("P1P2"), QStringLiteral("9000000000000000000"));
        // The lowest 32-bit value is -2147483648, and this length is one below it. The case of the
        // 32-bit extremes uses the limit itself and is accepted, so the two together fix the exact
        // boundary.
        QTest::newRow("length just beyond 32 bits")
            << "P1* P2 P3!"
            << "P1P2:4 P2P3:-2147483649"
            << "" << bad.arg(QStringLiteral("P2P3"), QStringLiteral("-2147483649"));
        QTest::newRow("fractional length")
            << "P1* P2 P3!"
            << "P1P2:4 P2P3:5"
            << "update edges set length=2.5 where ecode='P1P2'"
            << bad.arg(QStringLiteral("P1P2"), QStringLiteral("2.5"));
        // The edge marked as unconnected takes no part in the search, and neither does its bad
        // length: the total is 4+5=9 and nothing is refused. The length check must cover just the
        // edges the search uses.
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
    // Both limits are valid lengths, and 2147483647-2147483648 is -1. The second edge is negative,
    // so the note is added with its length quoted in full.
    QTest::newRow("32-bit extremes")
        << "P1* P2 P3!"
        << "P1P2:2147483647 P2P3:-2147483648"
        << ""
        << QStringLiteral("总长度：-1\n\rP1--P2--P3\n\r") +
               NoShortest.arg(QStringLiteral("P2P3"), QStringLiteral("-2147483648"));
    // A negative one-way length is no cycle by itself: the note sends to the algorithms that
    // walk it. A negative two-way edge, later in the store's order, is named first all the same.
    QTest::newRow("negative one-way edge")
        << "P1* P2 P3!"
        << "P1P2:4 >P2P3:-1"
        << ""
        << QStringLiteral("总长度：3\n\rP1--P2--P3\n\r单向边 P2P3 的长度为负（-1）：数据库波推法"
                          "不能处理负的边长，求出的路线不一定最短。请改用Bellmanford算法、Floyd算法"
                          "或Johnson算法。");
    // The one-way P1P2 comes first and is also the more negative, -2 against -1. The note still
    // names the two-way P2P3, so the search for the edge to name cannot stop at the first negative
    // length it meets.
    QTest::newRow("negative two-way edge after a one-way one")
        << "P1* P2 P3!"
        << ">P1P2:-2 P2P3:-1"
        << ""
        << QStringLiteral("总长度：-3\n\rP1--P2--P3\n\r") +
               NoShortest.arg(QStringLiteral("P2P3"), QStringLiteral("-1"));
}

void TestSearchWindow::searchMessages() {
    QFETCH(QString, points);
    QFETCH(QString, edges);
    QFETCH(QString, fixture);
    QFETCH(QString, message);

    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    // The points are inserted in the order of the text, and that order decides which of two starts
    // or ends is the first. The loop variable is a copy, because the mark is cut from it before
    // the code is stored.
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
    // The button itself is clicked instead of its handler being called, so the connection between
    // the two is tested as well.
    form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
    QCOMPARE(dialogs.messages.last(), message);
    // OK appears exactly when a total follows. A refusal must come before it, otherwise the user
    // would be told of success and then of an error.
    QCOMPARE(dialogs.messages.contains(QStringLiteral("OK")), message.startsWith(u"总长度"));
}

void TestSearchWindow::badLengthRefusedByEveryAlgorithm_data() {
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QString>("length"); // written into P2P3 as another program would
    QTest::addColumn<QString>("shown");  // as the message quotes it

    // The first text goes into the SQL statement as it stands, which is why abc carries quotes
    // there; the second is the value as the message quotes it, without them.
    const std::pair<const char*, const char*> lengths[] = {
        {"'abc'", "abc"}, {"2.5", "2.5"}, {"9000000000000000000", "9000000000000000000"}};
    // The loop walks the enum's numbers, so it relies on Wave being the first algorithm, Johnson
    // the last and no gaps between them. An algorithm added after Johnson gets no rows until the
    // bound is moved.
    for (int a = int(SearchAlgorithm::Wave); a <= int(SearchAlgorithm::Johnson); ++a)
        for (const auto& [length, shown] : lengths)
            QTest::newRow(qPrintable(algorithmCaption(SearchAlgorithm(a)) + QLatin1Char(' ') +
                                     QString::fromLatin1(shown)))
                << a << QString::fromLatin1(length) << QString::fromLatin1(shown);
}

void TestSearchWindow::badLengthRefusedByEveryAlgorithm() {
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
    // With its proper length P2P3 makes the route P1-P2-P3, 10+10=20, which beats 35. A length
    // read as a number, such as 2.5 cut to 2, would give 12, and an edge skipped in silence would
    // give 35; both are wrong answers where a refusal is due.
    addEdges(db, QStringLiteral("P1P2:10 P2P3:10 P1P3:35"));
    db.exec(QStringLiteral("update edges set length=%1 where ecode='P2P3'").arg(length));
    // The buttons follow the enum with an offset of 5: RadioButton6 is Dijkstra, whose value is 1.
    // The next line confirms the mapping, so a changed order of buttons fails there and not as a
    // puzzling message later.
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton%1").arg(algorithm + 5))->click();
    QCOMPARE(form.algorithm(), SearchAlgorithm(algorithm));
    form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
    QCOMPARE(dialogs.messages.last(), BadLength.arg(QStringLiteral("P2P3"), shown));
    QVERIFY(!dialogs.messages.contains(QStringLiteral("OK")));
    QVERIFY(!form.distanceMatrixWindow());
}

// Each row states which ends the refusal must name: both, only the end or only the start. The
// search has already found and checked them by then, so it has to look again when it runs instead
// of relying on the codes it holds.
void TestSearchWindow::endsGoneBeforeTheSearch_data() {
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

void TestSearchWindow::endsGoneBeforeTheSearch() {
    QFETCH(QString, deletion);
    QFETCH(QString, message);

    TempWorkDir dir;
    // The text may hold two statements, and each is executed on its own. Trimming removes the
    // space left after the semicolon.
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
        // The deletion has to come after the connectivity check and before the wave starts, and
        // this message is the point between them. The second connection lives only inside the
        // callback, so it is closed again before the search goes on.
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
        // A round may leave rows behind: deleting only the end point, for instance, keeps P1, P2
        // and the edges. Without clearing, the next algorithm would start from a mixture of old
        // and new rows.
        clearProject(db);
        addPoints(db, 3, 1, 3);
        addEdges(db, QStringLiteral("P1P2:4 P2P3:5"));
        MemorySearch search(db, ProjectId::User, algorithm);
        // Both ends must be found before the deletion below; in the other order these calls would
        // fail themselves and the refusal inside run would not be tested.
        QVERIFY(search.findBegin() && search.findEnd());
        deleteFrom(db);
        // The text stays empty if run returns normally, so a search that gives a route without its
        // ends fails the comparison. Any other exception derived from std::exception fails the
        // test with its own text.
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

// The store refuses the third row that a chosen step writes, and each case lists what must remain.
// In the wave, P2 and P3 have their rows and P4's is refused: two rows in path, but four points
// with status 2, since the start counts too and P4 was given its status before its row.
void TestSearchWindow::errorKeepsEarlierEffects_data() {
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
    // The fixture empties lengthCal, so the two rows holding 10 can only come from this search.
    // That no status is 7 any more shows that the search columns were reset before the first
    // length was written.
    QTest::newRow("computed lengths: the third length")
        << false << "after update of lengthCal on edges"
        << QStringList{QStringLiteral("2|select count(*) as n from edges where lengthCal=10"),
                       QStringLiteral("0|select count(*) as n from edges where status=7")};
    // The fill and the flood are one statement: refused, it leaves the emptied table.
    QTest::newRow("connectivity: the collapsed fill")
        << true << "after insert on islink"
        << QStringList{QStringLiteral("0|select count(*) as n from islink")};
}

void TestSearchWindow::errorKeepsEarlierEffects() {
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
    // These rows are prepared before the trigger exists. Created earlier, it would count this
    // update or the insert into islink as hits, and the search would then fail sooner than at its
    // third row.
    db.exec(QStringLiteral("update edges set status=7, lengthCal=NULL"));
    db.exec(QStringLiteral("insert into islink (pa,pb) values ('X','Y')"));
    db.exec(QStringLiteral("create table hits (n integer)"));
    // The single row is the counter that the trigger raises and tests; without it the update would
    // touch nothing and no error would ever be raised.
    db.exec(QStringLiteral("insert into hits values (0)"));
    if (testsOnServer()) {
        // PostgreSQL needs the trigger's body as a separate function. Its null result is fine
        // here, because the return value of a row trigger that runs after the change is ignored.
        db.exec(QStringLiteral("create function failing() returns trigger language plpgsql as"
                               " $$ begin update hits set n=n+1;"
                               " if (select n from hits)=3 then"
                               " raise exception 'third row refused'; end if;"
                               " return null; end $$"));
        db.exec(QStringLiteral("create trigger failing ") + failing +
                QStringLiteral(" for each row execute function failing()"));
    } else {
        // In SQLite, raise(abort) undoes the statement that failed and leaves earlier ones in
        // place. So single-row statements keep two rows, while a fill done in one statement loses
        // all of its rows.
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
    // The text is cut at the first bar: the part before it is the expected count, and everything
    // after it, including any further bars, is the query.
    for (const QString& check : kept)
        QVERIFY2(count(other, check.section(QLatin1Char('|'), 1)) ==
                     check.section(QLatin1Char('|'), 0, 0).toInt(),
                 qPrintable(check));
    QElapsedTimer clock;
    clock.start();
    // A transaction left open by the failed search would make this write wait or fail. The limit
    // of one second turns such a wait into a test failure.
    other.exec(QStringLiteral("update points set memo='written'"));
    QVERIFY(clock.elapsed() < 1000);
}

void TestSearchWindow::progressDialogShowsAndCancels() {
    QWidget owner;
    owner.show();
    SearchProgressDialog progress(&owner);
    QElapsedTimer clock;
    clock.start();
    qint64 points = 0;
    // Short searches must not make a dialog flash up, so it has to stay hidden for at least the
    // first 400 ms. During that time each call also has to answer true, which means that the
    // search may go on.
    while (clock.elapsed() < 400) {
        QVERIFY(progress.reached(SearchProgress::Phase::Wave, ++points));
        QVERIFY(!progress.dialog().isVisible());
    }
    // The loop ends either when the dialog appears or after five seconds, and the check after it
    // tells the two apart. The bound keeps a dialog that never shows from hanging the test.
    while (!progress.dialog().isVisible() && clock.elapsed() < 5000)
        QVERIFY(progress.reached(SearchProgress::Phase::Wave, ++points));
    QVERIFY(progress.dialog().isVisible());
    QVERIFY(progress.dialog().labelText().contains(QStringLiteral("正在求最短路")));
    progress.dialog().cancel();
    bool going = true;
    // Cancelling need not take effect on the very next call, so the progress is reported
    // repeatedly until the answer turns false. The ten seconds are counted from the start of the
    // test, not from the cancel.
    while (going && clock.elapsed() < 10000)
        going = progress.reached(SearchProgress::Phase::Wave, ++points);
    QVERIFY(!going);
}

void TestSearchWindow::routeReadBeforeMessages() {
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
            // This write succeeds without delay only if the window's connection holds no lock
            // while its message is open.
            other.exec(QStringLiteral("update points set memo='seen'"));
        } else if (text == QLatin1String("OK")) {
            // One statement moves the start: the comparison is true for P4 and false for the
            // project's other points, so no second start is left over. P5 remains the end.
            other.exec(QStringLiteral("update points set isbegin=(pcode='P4') where dprid=1"));
            WaveSearch search(other, ProjectId::User);
            // The calls depend on one another and stop at the first that fails. An empty result
            // becomes a default report, whose message cannot match the expected text.
            if (search.findBegin() && search.findEnd() && search.checkConnected())
                otherMessage =
                    search.findRoute(LengthMode::HandEntered).value_or(RouteReport{}).message();
        }
    };
    QElapsedTimer clock;
    clock.start();
    form.Button11Click();
    QVERIFY(clock.elapsed() < 4000); // nobody waited for a lock
    // From P4 the route over P3 is 1+10=11, against 30 for the direct edge. This other search has
    // rewritten the route rows before the window reports its total, so the 17 below proves that
    // the window read its own route before it showed OK.
    QCOMPARE(otherMessage, QStringLiteral("总长度：11\n\rP4--P3--P5"));
    QCOMPARE(dialogs.messages, (QStringList{Connected, QStringLiteral("OK"),
                                            QStringLiteral("总长度：17\n\rP1--P3--P5")}));
    // One closing row for P5 remains, because the second search replaced the rows of the first
    // instead of adding to them.
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from path where ecode='P5P5'")), 1);
}

void TestSearchWindow::dijkstraThroughWindow() {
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
    // Neither value is one the wave would leave in every row, and the update covers both projects.
    // If the search touched these columns, the count near the end of the test would not be 0.
    db.exec(QStringLiteral("update edges set status=7, lengthDy=-5"));
    db.exec(QStringLiteral("insert into islink (pa,pb) values ('x','y')"));
    dialogs.messages.clear();
    form.Button11Click();
    QCOMPARE(dialogs.messages.size(), 3);
    QCOMPARE(dialogs.messages[0], Connected);
    QCOMPARE(dialogs.messages[1], QStringLiteral("OK"));
    // The report splits into the total, the route and the algorithm's own line. The first two are
    // joined again to compare them with the wave's report as one text.
    const QStringList lines = dialogs.messages[2].split(QStringLiteral("\n\r"));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0] + QStringLiteral("\n\r") + lines[1],
             QStringLiteral("总长度：672\n\rP1--P4--P7--P10"));
    // The time and the number of points handled are not fixed by the test, so only the form of the
    // line is checked. The anchors at both ends rule out extra text.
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
    // The route is still written to the path table, with the same rows and closing row as the
    // wave's, although the search itself ran in memory.
    QCOMPARE(pathRows(db, QStringLiteral("P10")),
             (QStringList{QStringLiteral("P1/P1P4"), QStringLiteral("P4/P4P7"),
                          QStringLiteral("P7/P7P10"), QStringLiteral("P10/P10P10")}));
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from edges where status<>7 or "
                                      "lengthDy<>-5")),
             0);
    // The one row is the pair planted above: this search neither empties islink nor fills it,
    // unlike the wave's connectivity check.
    QCOMPARE(count(db, QStringLiteral("select count(*) as n from islink")), 1);
    QVERIFY(!form.distanceMatrixWindow());
}

// The macro supplies main with the application object that the widgets need. The class with
// Q_OBJECT is declared in a source file, so its generated code has to be included below it.
QTEST_MAIN(TestSearchWindow)
#include "tst_searchwindow.moc"
