// Import and export of whole projects: round trips, the formats' keys, bad files, road networks,
// cancelling.
#include "bendsplit.h"
#include "csv.h"
#include "database.h"
#include "dataset.h"
#include "drawingpicture.h"
#include "graphfiles.h"
#include "graphformats.h"
#include "importerror.h"
#include "osmxmlfilter.h"
#include "pointsearch.h"
#include "projectgraph.h"
#include "projectrows.h"
#include "shortestpaths.h"
#include "storeerror.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsView>
#include <QImage>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <numbers>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/io/xml_input.hpp>
#include <sys/resource.h>

// Takes graph files through import and export, directly and by way of the window. The direct tests
// write a file into a temporary folder, read it with readGraphFile, store it with storeImported
// and compare what readProject gives back; the others trigger TForm1's menu actions while
// ScriptedDialogs answers for the user. The store's user project is the common ground: an import
// replaces it, an export reads it, and one that fails or is cancelled has to leave it as it was.
// Order matters within a test: answers are queued before the command runs, and a length factor is
// applied between reading and storing.
class TestIo : public QObject {
    Q_OBJECT

private slots:
    void filesFromOtherTools_data();
    void filesFromOtherTools();
    void lengthFactorBounds();
    void lengthFactorRoundTrip();
    void lengthFactorThroughTheWindow();
    void smallCoordinateExtent_data();
    void smallCoordinateExtent();
    void roundTrip_data();
    void roundTrip();
    void pairsGivenBothWays_data();
    void pairsGivenBothWays();
    void directedGraphMlFromNetworkx_data();
    void directedGraphMlFromNetworkx();
    void csvDirectionColumn_data();
    void csvDirectionColumn();
    void graphMlKeys_data();
    void graphMlKeys();
    void layoutWithoutCoordinates();
    void progressAndCancel_data();
    void progressAndCancel();
    void importCancelledWhileReading();
    void csvQuotingAndByteOrderMark_data();
    void csvQuotingAndByteOrderMark();
    void duplicatesAndSelfLoops();
    void badFiles_data();
    void badFiles();
    void roadNetwork();
    void roadBendsKeptOrSplit_data();
    void roadBendsKeptOrSplit();
    void cancelledImportChangesNothing();
    void storeFilesAreRefused_data();
    void storeFilesAreRefused();
    void importThroughTheWindow();
    void importDeclinedChangesNothing();
    void exportsThroughTheWindow();
    void pictureWithoutMarksEvenMargins();
    void failedWriteLeavesNoFile_data();
    void failedWriteLeavesNoFile();
    void spreadsheetCsv_data();
    void spreadsheetCsv();
    void csvFormulasStayText();
    void openStreetMap_data();
    void openStreetMap();
    void openStreetMapThroughTheWindow();
    void openStreetMapOneWays_data();
    void openStreetMapOneWays();
    void roadFilesWithFaults_data();
    void roadFilesWithFaults();
    void acrossTheAntimeridian_data();
    void acrossTheAntimeridian();
    void wholeNamesEverywhere_data();
    void wholeNamesEverywhere();
    void formatsKnownByContent_data();
    void formatsKnownByContent();
    void overpassElementsLeftOut_data();
    void overpassElementsLeftOut();
};

namespace {

// Four points and three edges with the values that formats tend to lose: quotes, a comma, a line
// break, spaces round a name, a negative coordinate, a missing length and a length of 0. Several
// tests also use it as the project that must survive, or as the one that must be replaced, and
// rely on its counts of 4 and 3.
ProjectRows smallProject() {
    ProjectRows rows;
    rows.points = {
        {QStringLiteral("P1"), QStringLiteral("甲站, \"东\""), QStringLiteral("两行\n备注"), 60,
         270, true, false},
        {QStringLiteral("P2"), QStringLiteral("乙站"), QString(), 170, 110, false, false},
        {QStringLiteral("P3"), QStringLiteral(" 丙 "), QStringLiteral("a,b"), -5, 0, false, true},
        {QStringLiteral("P4"), QStringLiteral("丁站"), QString(), 400, 300, false, false},
    };
    // The two numbers after the point indexes are length and lengthCal. 276 and 284 are not what
    // the coordinates give (277 and 298), so a round trip that returns them has read them from the
    // file and not worked them out again.
    rows.edges = {{0, 1, 200, 194, QStringLiteral("大道"), {}},
                  {0, 2, QVariant(), 276, QString(), {}},
                  {1, 3, 0, 284, QStringLiteral("\"桥\""), {}}};
    return rows;
}

// Builds a project of n points in which a point is joined to at most three earlier ones. The start
// mark goes to index 3 and the end mark to index n - 2, so n has to be large enough for the two to
// differ.
ProjectRows generatedProject(int n) {
    // The fixed seed gives the same project in each run, so a failure can be repeated.
    QRandomGenerator random(7);
    ProjectRows rows;
    for (int i = 0; i < n; ++i)
        rows.points.push_back({pointCode(i + 1), QStringLiteral("站%1").arg(i + 1), QString(),
                               random.bounded(-100, 5000), random.bounded(0, 5000), i == 3,
                               i == n - 2});
    // The other end j is drawn from 0 to i - 1, which rules out self-loops and leaves the smaller
    // index first in every edge. Point 1 gets one edge and point 2 two, as k must stay below i.
    for (int i = 1; i < n; ++i)
        for (int k = 0; k < 3 && k < i; ++k) {
            const int j = static_cast<int>(random.bounded(i));
            rows.edges.push_back(
                {j, i, random.bounded(1, 9000), random.bounded(1, 9000), QString(), {}});
        }
    // One edge per pair, as the store holds them.
    std::vector<EdgeRow> unique;
    QSet<QPair<int, int>> seen;
    // The first edge drawn for a pair stays and later ones go. Comparing ordered pairs is enough,
    // because the loop above never writes a pair with the larger index first.
    for (const EdgeRow& e : rows.edges)
        if (!seen.contains({e.first, e.second})) {
            seen.insert({e.first, e.second});
            unique.push_back(e);
        }
    rows.edges = unique;
    return rows;
}

// The two projects as the store gives them back, names and notes as the import keeps them.
void compareProjects(const ProjectRows& actual, const ProjectRows& expected) {
    // Sizes are compared before the loops index both lists. A failed check leaves this helper
    // only: the calling test is marked as failed but runs on. Points and edges are compared by
    // position, so a changed order counts as a difference too.
    QCOMPARE(actual.points.size(), expected.points.size());
    for (size_t i = 0; i < actual.points.size(); ++i) {
        const PointRow& a = actual.points[i];
        const PointRow& e = expected.points[i];
        QCOMPARE(a.code, e.code);
        QCOMPARE(a.name, e.name);
        QCOMPARE(a.memo, e.memo);
        QCOMPARE(QPoint(a.x, a.y), QPoint(e.x, e.y));
        QCOMPARE(a.isBegin, e.isBegin);
        QCOMPARE(a.isEnd, e.isEnd);
    }
    QCOMPARE(actual.edges.size(), expected.edges.size());
    for (size_t i = 0; i < actual.edges.size(); ++i) {
        const EdgeRow& a = actual.edges[i];
        const EdgeRow& e = expected.edges[i];
        QCOMPARE(QPoint(a.first, a.second), QPoint(e.first, e.second));
        QCOMPARE(a.length, e.length);
        QCOMPARE(a.lengthCal, e.lengthCal);
        QCOMPARE(a.memo, e.memo);
        QCOMPARE(a.bends, e.bends);
        QCOMPARE(a.oneway, e.oneway);
    }
}

// Declared here because tests further up than its definition call it.
void trigger(TForm1& form, const char* action);

// An existing file is cut to nothing before the write. The QFile closes at the end of the
// function, so the content is on disk when the test goes on to read it.
void writeFile(const QString& name, const QByteArray& content) {
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A store in a folder of its own, for the tests that need no window. The folder is declared before
// the database, so it is there when the constructor opens the store and goes only after the
// database object has been destroyed.
struct Fixture {
    TempWorkDir dir;
    Database db;

    Fixture() { db.open(); }
    ProjectRows user() { return readProject(db, ProjectId::User); }
    // Reads and stores a file as the window's import does.
    ImportedGraph import(const QString& name) {
        // Without a progress callback nothing can cancel the reading, so the result is
        // dereferenced at once. An ImportError from a bad file passes through to the caller;
        // badFiles and others depend on that.
        ImportedGraph graph = *readGraphFile(dir.file(name));
        // The function returns a value, so QVERIFY with its bare return cannot be used here.
        // qFatal ends the whole test program instead.
        if (!storeImported(db, graph))
            qFatal("import cancelled");
        return graph;
    }
};

// The keys have neutral ids, so the reader must go by attr.name. Rounding takes Alpha from (10.4,
// 20.6) to (10, 21) and the weight 12.5 to 13; the second edge has no data of its own and falls
// back on the key's default, 7. The first edge is written from b to a, which an undirected graph
// stores as 0 to 1.
const QByteArray networkxFile = R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d0" for="node" attr.name="x" attr.type="double"/>
  <key id="d1" for="node" attr.name="y" attr.type="double"/>
  <key id="d2" for="node" attr.name="label" attr.type="string"/>
  <key id="d3" for="edge" attr.name="weight" attr.type="double"><default>7</default></key>
  <graph edgedefault="undirected">
    <node id="a"><data key="d0">10.4</data><data key="d1">20.6</data><data key="d2">Alpha</data></node>
    <node id="b"><data key="d0">110</data><data key="d1">20</data></node>
    <node id="c"><data key="d0">10</data><data key="d1">-30</data></node>
    <edge source="b" target="a"><data key="d3">12.5</data></edge>
    <edge source="a" target="c"/>
  </graph>
</graphml>)";

// The same graph as networkxFile after rounding, with the name under "name" and the length under
// "length". Its lengths are whole, so tests that must not meet a factor or a remark use it.
const QByteArray igraphFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="v_name" for="node" attr.name="name" attr.type="string"/>
  <key id="v_x" for="node" attr.name="x" attr.type="double"/>
  <key id="v_y" for="node" attr.name="y" attr.type="double"/>
  <key id="e_length" for="edge" attr.name="length" attr.type="double"/>
  <graph id="G" edgedefault="undirected">
    <node id="n0"><data key="v_name">Alpha</data><data key="v_x">10</data><data key="v_y">21</data></node>
    <node id="n1"><data key="v_name">n1</data><data key="v_x">110</data><data key="v_y">20</data></node>
    <node id="n2"><data key="v_name">n2</data><data key="v_x">10</data><data key="v_y">-30</data></node>
    <edge source="n0" target="n1"><data key="e_length">13</data></edge>
    <edge source="n0" target="n2"><data key="e_length">7</data></edge>
  </graph>
</graphml>)";

// The same three places once more, without x and y keys. The geometry gives a shape's upper left
// corner, and the point is its middle: -5 + 30/2 = 10 and 6 + 30/2 = 21 for Alpha. Two nodes have
// no text in their labels, the edges have no lengths, and the graph is directed, so its second
// edge runs from n2 to n0.
const QByteArray yedFile = R"(<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns" xmlns:y="http://www.yworks.com/xml/graphml">
  <key for="node" id="d6" yfiles.type="nodegraphics"/>
  <key for="edge" id="d10" yfiles.type="edgegraphics"/>
  <graph edgedefault="directed" id="G">
    <node id="n0"><data key="d6"><y:ShapeNode><y:Geometry height="30.0" width="30.0" x="-5.0" y="6.0"/>
      <y:Fill color="#FFCC00" transparent="false"/><y:NodeLabel alignment="center">Alpha</y:NodeLabel>
      </y:ShapeNode></data></node>
    <node id="n1"><data key="d6"><y:ShapeNode><y:Geometry height="30.0" width="30.0" x="95" y="5"/>
      <y:NodeLabel/></y:ShapeNode></data></node>
    <node id="n2"><data key="d6"><y:ShapeNode><y:Geometry height="30.0" width="30.0" x="-5" y="-45"/>
      </y:ShapeNode></data></node>
    <edge id="e0" source="n0" target="n1"><data key="d10"><y:PolyLineEdge/></data></edge>
    <edge id="e1" source="n2" target="n0"><data key="d10"><y:PolyLineEdge/></data></edge>
  </graph>
</graphml>)";

} // namespace

namespace {

// networkx, weights in kilometres, integer ids, no coordinates: three 0.4 km stretches against
// one of 0.6 km.
const QByteArray kilometresFile = R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d0" for="edge" attr.name="weight" attr.type="double"/>
  <graph edgedefault="undirected">
    <node id="0"/><node id="1"/><node id="2"/><node id="3"/>
    <edge source="0" target="1"><data key="d0">0.4</data></edge>
    <edge source="1" target="2"><data key="d0">0.4</data></edge>
    <edge source="2" target="3"><data key="d0">0.4</data></edge>
    <edge source="0" target="3"><data key="d0">0.6</data></edge>
  </graph>
</graphml>)";

// networkx, a directed graph with string ids: one pair both ways with different lengths, one
// with the same, one edge undirected by its own attribute.
const QByteArray directedFile = R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d0" for="edge" attr.name="weight" attr.type="long"/>
  <graph edgedefault="directed">
    <node id="New York"/><node id="北京 站"/><node id="Lyon"/>
    <edge source="New York" target="北京 站"><data key="d0">9</data></edge>
    <edge source="北京 站" target="New York"><data key="d0">7</data></edge>
    <edge source="北京 站" target="Lyon"><data key="d0">3</data></edge>
    <edge source="Lyon" target="北京 站"><data key="d0">3</data></edge>
    <edge source="Lyon" target="New York" directed="false"><data key="d0">5</data></edge>
  </graph>
</graphml>)";

// A missing length becomes -1, which keeps it apart from a true length of 0.
QList<int> storedLengths(const ProjectRows& rows) {
    QList<int> lengths;
    for (const EdgeRow& edge : rows.edges)
        lengths << (edge.length.isNull() ? -1 : edge.length.toInt());
    return lengths;
}

// "a|b|c" as a list, for the rows of a table.
QStringList texts(const char* joined) {
    // Empty parts are skipped, so an empty text gives an empty list and not a list with one empty
    // string.
    return QString::fromUtf8(joined).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

QStringList names(const ProjectRows& rows) {
    QStringList result;
    for (const PointRow& point : rows.points)
        result << point.name;
    return result;
}

// The edges by their points' names: "a>b 5" one-way from a to b, "a-b 5" two-way, "-" for no
// length.
QStringList arcs(const ProjectRows& rows) {
    QStringList result;
    // The four texts go into the pattern in one arg() call, so a point name that holds a percent
    // marker is not filled in by a later argument.
    for (const EdgeRow& edge : rows.edges)
        result << QStringLiteral("%1%2%3 %4")
                      .arg(rows.points[size_t(edge.first)].name,
                           edge.oneway ? QStringLiteral(">") : QStringLiteral("-"),
                           rows.points[size_t(edge.second)].name,
                           edge.length.isNull() ? QStringLiteral("-")
                                                : QString::number(edge.length.toInt()));
    return result;
}

} // namespace

// Files as other tools write them, stored at the factor offered: lengths keep their meaning,
// ids become names, one-way edges are told.
void TestIo::filesFromOtherTools_data() {
    QTest::addColumn<QByteArray>("content");
    // The factor expected on offer. 1 also says that the file has no fractional length, since the
    // test derives that check from this column.
    QTest::addColumn<int>("factor");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("oneWay");
    QTest::addColumn<int>("differing");
    QTest::addColumn<QStringList>("remarks");

    // 10 is the smallest power of ten that makes both 0.4 and 0.6 whole: 4 and 6.
    QTest::newRow("networkx kilometres") << kilometresFile << 10 << QList<int>{4, 4, 4, 6}
                                         << texts("0|1|2|3") << 0 << 0 << texts("×10");
    // The angle brackets in the replaced texts make sure that only the edges' data change. 0.123
    // needs 1000, which turns the lengths of 2 into 2000.
    QByteArray mixed = kilometresFile;
    mixed.replace(">0.6<", ">0.123<").replace(">0.4<", ">2<");
    QTest::newRow("a thousandth") << mixed << 1000 << QList<int>{2000, 2000, 2000, 123}
                                  << texts("0|1|2|3") << 0 << 0 << texts("×1000");
    // A length of 0 lands on a whole number at every factor: it does not hold the factor up.
    QByteArray zero = kilometresFile;
    // 1.5 becomes 15 at factor 10, while the three zeros stay 0 and put no demand on the factor.
    zero.replace(">0.6<", ">1.5<").replace(">0.4<", ">0<");
    QTest::newRow("1.5 and 0") << zero << 10 << QList<int>{0, 0, 0, 15} << texts("0|1|2|3") << 0
                               << 0 << texts("×10");
    // New York and 北京 站 both ways, 9 and 7: two one-way edges; 北京 站 and Lyon both ways,
    // 3 and 3: one two-way edge.
    QTest::newRow("networkx directed, string ids")
        << directedFile << 1 << QList<int>{9, 7, 3, 5} << texts("New York|北京 站|Lyon") << 2 << 1
        << texts("2 条单向边|1 对质点之间两个方向的边长不同，存为各走一个方向的两条单向边");
    QTest::newRow("igraph") << igraphFile << 1 << QList<int>{13, 7} << texts("Alpha|n1|n2") << 0
                            << 0 << QStringList();
}

void TestIo::filesFromOtherTools() {
    QFETCH(QByteArray, content);
    QFETCH(int, factor);
    QFETCH(QList<int>, lengths);
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("g.graphml")), content);
    // Read and stored in two steps rather than through Fixture::import, because the factor has to
    // be applied between them.
    ImportedGraph graph = *readGraphFile(f.dir.file(QStringLiteral("g.graphml")));
    QCOMPARE(hasFractionalLengths(graph), factor != 1);
    QCOMPARE(suggestedLengthFactor(graph), factor);
    // Changes the graph in place. The file name is passed for the message of the error thrown when
    // a length no longer fits.
    applyLengthFactor(graph, suggestedLengthFactor(graph), QStringLiteral("g.graphml"));
    QVERIFY(storeImported(f.db, graph));
    const ProjectRows rows = f.user();
    QCOMPARE(storedLengths(rows), lengths);
    QTEST(names(rows), "names");
    // Codes follow the position in the file, not the ids: the last of four points is P4 whatever
    // the file called it.
    QCOMPARE(rows.points.back().code, pointCode(static_cast<int>(rows.points.size())));
    QTEST(graph.oneWayEdges, "oneWay");
    QTEST(graph.differingTwoWayPairs, "differing");
    QFETCH(QStringList, remarks);
    const QString told = importRemarks(graph);
    for (const QString& remark : remarks)
        QVERIFY2(told.contains(remark), qPrintable(told));
    // An empty list of remarks is a demand of its own: the import must then have nothing to tell.
    if (remarks.isEmpty())
        QVERIFY2(told.isEmpty(), qPrintable(told));
}

// Long lengths limit the factor: the one offered still fits 32 bits, a larger one is refused and
// leaves the lengths as they were.
void TestIo::lengthFactorBounds() {
    Fixture f;
    // 3000000.5 at factor 1000 would be 3000000500, past the 2147483647 of a signed 32-bit number;
    // at 100 it is 300000050 and fits. The 0.001 beside it would need 1000 to become whole, so it
    // is the limit that decides the factor offered.
    QByteArray content = kilometresFile;
    content.replace(">0.6<", ">3000000.5<").replace(">0.4<", ">0.001<");
    writeFile(f.dir.file(QStringLiteral("g.graphml")), content);
    ImportedGraph graph = *readGraphFile(f.dir.file(QStringLiteral("g.graphml")));
    QCOMPARE(suggestedLengthFactor(graph), 100);
    try {
        applyLengthFactor(graph, 1000, QStringLiteral("g.graphml"));
        QFAIL("a length past 32 bits was stored");
    } catch (const ImportError& error) {
        // The refusal must give the integer range as its cause. Any other exception is caught
        // below, so that its text is shown.
        QVERIFY2(error.message().contains(QStringLiteral("超出了整数范围")),
                 qPrintable(error.message()));
    } catch (const std::exception& unexpected) {
        QFAIL(unexpected.what());
    }
    QCOMPARE(graph.rows.lengthFactor, 1);
    // At factor 1 the lengths are merely rounded: 0.001 to 0 and 3000000.5 to 3000001. The refused
    // factor must not have touched part of them before it failed.
    QCOMPARE(storedLengths(graph.rows), (QList<int>{0, 0, 0, 3000001}));
}

// Exported with its factor, a file comes back with the same stored lengths, the same factor and
// the same names.
void TestIo::lengthFactorRoundTrip() {
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("km.graphml")), kilometresFile);
    ImportedGraph graph = *readGraphFile(f.dir.file(QStringLiteral("km.graphml")));
    // 100 is applied although 10 would do. If the file lost the factor and the reader fell back on
    // the suggested one, the check for 100 below would fail.
    applyLengthFactor(graph, 100, QStringLiteral("km.graphml"));
    QVERIFY(storeImported(f.db, graph));
    const ProjectRows before = f.user();
    QCOMPARE(before.lengthFactor, 100);
    exportProject(f.db, ProjectId::User, f.dir.file(QStringLiteral("out.graphml")));
    ImportedGraph back = *readGraphFile(f.dir.file(QStringLiteral("out.graphml")));
    QCOMPARE(back.rows.lengthFactor, 100);
    QFile written(f.dir.file(QStringLiteral("out.graphml")));
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Names are written under "label", the attribute from which networkxFile's names are read as
    // well.
    QVERIFY(written.readAll().contains(R"(attr.name="label")"));
    // Only the first graph had its factor applied by hand; the second got its own from the file.
    // Both must still hold the same fileLengths.
    QCOMPARE(back.fileLengths, graph.fileLengths);
    // No applyLengthFactor before this: the graph read back already carries its factor and its
    // scaled lengths, 0.4 × 100 = 40 among them.
    QVERIFY(storeImported(f.db, back));
    compareProjects(f.user(), before);
    QCOMPARE(storedLengths(before), (QList<int>{40, 40, 40, 60}));
}

// The window asks for the factor only when some length is fractional, stores at the factor
// chosen, tells it, and exports it; cancelling changes nothing.
void TestIo::lengthFactorThroughTheWindow() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    // The form keeps working with the dialogs it is given by pointer, so they are declared first
    // and outlive it. Answers are put into their lists before a command is triggered.
    TForm1 form(&dialogs);
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    const ProjectRows before = readProject(form.ADOConnection1, ProjectId::User);
    writeFile(dir.file(QStringLiteral("km.graphml")), kilometresFile);
    writeFile(dir.file(QStringLiteral("whole.graphml")), igraphFile);

    dialogs.fileNames = {dir.file(QStringLiteral("km.graphml"))};
    // An empty answer stands for the user cancelling the question about the factor.
    dialogs.factors = {std::nullopt};
    trigger(form, "Import1");
    compareProjects(readProject(form.ADOConnection1, ProjectId::User), before);

    dialogs.fileNames = {dir.file(QStringLiteral("whole.graphml")),
                         dir.file(QStringLiteral("km.graphml")),
                         dir.file(QStringLiteral("out.graphml"))};
    // One answer for two imports: the file with whole lengths comes first and must not use it up.
    dialogs.factors = {1000};
    trigger(form, "Import1");
    // The list gathers what was offered during the whole test. Its single 10 stems from the
    // cancelled import, so the file with whole lengths has added nothing.
    QCOMPARE(dialogs.presetFactors, (QList<int>{10})); // the whole lengths were not asked about
    trigger(form, "Import1");
    QCOMPARE(dialogs.presetFactors, (QList<int>{10, 10}));
    QVERIFY2(dialogs.questions.last().contains(QStringLiteral("不是整数")),
             qPrintable(dialogs.questions.last()));
    // The user's choice counts, not the 10 on offer: 0.4 × 1000 = 400 and 0.6 × 1000 = 600.
    QCOMPARE(storedLengths(readProject(form.ADOConnection1, ProjectId::User)),
             (QList<int>{400, 400, 400, 600}));
    QVERIFY2(dialogs.messages.last().contains(QStringLiteral("×1000")),
             qPrintable(dialogs.messages.last()));
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->setChecked(true);
    {
        // The factor is the store's: another window on the same store exports it too.
        ScriptedDialogs later;
        // The second window has its own dialogs and goes at the end of the block, before the first
        // one clears the project.
        TForm1 again(&later);
        later.fileNames = {dir.file(QStringLiteral("out.graphml"))};
        trigger(again, "Export1");
    }
    const ImportedGraph back = *readGraphFile(dir.file(QStringLiteral("out.graphml")));
    QCOMPARE(back.rows.lengthFactor, 1000);
    QCOMPARE(storedLengths(back.rows), (QList<int>{400, 400, 400, 600}));
    // Cleared, the user project has no factor left.
    form.findChild<QPushButton*>(QStringLiteral("Button4"))->click();
    // Clearing must also drop the factor; left at 1000, it would apply to lengths later entered by
    // hand.
    QCOMPARE(readProject(form.ADOConnection1, ProjectId::User).lengthFactor, 1);
}

// Coordinates a few units wide (degrees here) fill the canvas as a layout would; a file 100
// units wide keeps its own.
void TestIo::smallCoordinateExtent_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QPoint>>("places");
    QTest::addColumn<bool>("scaled");
    const QByteArray degrees = R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d0" for="node" attr.name="x" attr.type="double"/>
  <key id="d1" for="node" attr.name="y" attr.type="double"/>
  <graph edgedefault="undirected">
    <node id="北京"><data key="d0">116.4</data><data key="d1">39.9</data></node>
    <node id="上海"><data key="d0">121.5</data><data key="d1">31.2</data></node>
    <node id="广州"><data key="d0">113.3</data><data key="d1">23.1</data></node>
    <edge source="北京" target="上海"/>
  </graph>
</graphml>)";
    const QString graphml = QStringLiteral("g.graphml");
    // The height decides here: 16.8 degrees are stretched over the 510 pixels between 20 and 530,
    // which is 30.36 pixels a degree. Beijing lies 3.1 degrees east of the westernmost point: 3.1
    // × 30.36 + 20 = 114. The same scale serves both axes, and y grows with the file's y.
    QTest::newRow("degrees") << graphml << degrees
                             << QList<QPoint>{{114, 530}, {269, 266}, {20, 20}} << true;
    // Exactly 100 units wide and 51 high. The limit is an extent of less than 100, so these
    // coordinates are only rounded.
    QTest::newRow("100 wide") << graphml << networkxFile
                              << QList<QPoint>{{10, 21}, {110, 20}, {10, -30}} << false;
    // A spreadsheet's points in degrees, as the GraphML above.
    QTest::newRow("degrees in a spreadsheet")
        << QStringLiteral("g.csv")
        << QByteArray("code,name,x,y\nA,北京,116.4,39.9\nB,上海,121.5,31.2\nC,广州,113.3,23.1\n")
        << QList<QPoint>{{114, 530}, {269, 266}, {20, 20}} << true;
}

void TestIo::smallCoordinateExtent() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, scaled);
    Fixture f;
    writeFile(f.dir.file(fileName), content);
    const ImportedGraph graph = f.import(fileName);
    QList<QPoint> places;
    for (const PointRow& point : f.user().points)
        places << QPoint(point.x, point.y);
    QTEST(places, "places");
    // The remark and the scaling go together: told when the places were changed, left out when
    // they were not.
    QVERIFY2(importRemarks(graph).contains(QStringLiteral("坐标的范围不足 100")) == scaled,
             qPrintable(importRemarks(graph)));
}

void TestIo::roundTrip_data() {
    QTest::addColumn<QString>("fileName");
    // 0 stands for smallProject, any other number for a generated project of that size.
    QTest::addColumn<int>("points");
    QTest::addColumn<bool>("oneWays"); // some edges one-way, some of them from the larger index
    for (const char* name : {"graph.graphml", "graph.csv", "graph.geojson"}) {
        QTest::addRow("%s small", name) << QString::fromLatin1(name) << 0 << false;
        QTest::addRow("%s 1000 points", name) << QString::fromLatin1(name) << 1000 << false;
    }
    for (const char* name : {"graph.graphml", "graph.csv", "graph.geojson"}) {
        QTest::addRow("%s small, one-way", name) << QString::fromLatin1(name) << 0 << true;
        QTest::addRow("%s 1000 points, one-way", name) << QString::fromLatin1(name) << 1000 << true;
    }
}

void TestIo::roundTrip() {
    QFETCH(QString, fileName);
    QFETCH(int, points);
    QFETCH(bool, oneWays);
    Fixture f;
    ProjectRows original = points == 0 ? smallProject() : generatedProject(points);
    // Every second edge becomes one-way, so the files must tell both kinds apart within one
    // project.
    if (oneWays)
        for (size_t i = 0; i < original.edges.size(); i += 2) {
            EdgeRow& edge = original.edges[i];
            edge.oneway = true;
            // Of the one-way edges every other one is also turned round. It then starts at the
            // larger index, an order that must survive for a one-way edge, although two-way pairs
            // are stored with the smaller index first.
            if (i % 4 == 0)
                std::swap(edge.first, edge.second);
        }
    // Bends and a factor are set for GeoJSON alone. Edge 2, for example, gets the bends (-6, -3)
    // and (5, 2), which lie away from its ends and partly left of and above the origin.
    if (fileName.endsWith(QLatin1String(".geojson"))) {
        // Roads keep their bends, wherever they lie; lengths their factor.
        for (size_t i = 0; i < original.edges.size(); i += 2)
            original.edges[i].bends = {{int(i) * 7 % 900 - 20, -3}, {5, int(i) % 600}};
        original.lengthFactor = 100;
    }
    QVERIFY(replaceProject(f.db, ProjectId::User, original));
    exportProject(f.db, ProjectId::User, f.dir.file(fileName));
    // The file says whether the graph is directed; a two-way project's files stay as they were.
    if (fileName.endsWith(QLatin1String(".graphml"))) {
        QFile file(f.dir.file(fileName));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file must call itself directed when there are one-way edges and must not when there
        // are none.
        QCOMPARE(file.readAll().contains(R"(edgedefault="directed")"), oneWays);
    } else if (fileName.endsWith(QLatin1String(".csv"))) {
        QFile file(csvEdgesFileFor(f.dir.file(fileName)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The extra column stands last in the heading line. Without one-way edges it has to be
        // absent, so readers that know only the older columns see what they always saw.
        QCOMPARE(file.readLine().trimmed().endsWith(",oneway"), oneWays);
    }
    QVERIFY(replaceProject(f.db, ProjectId::User, smallProject())); // something else meanwhile
    // One point is also removed by plain SQL, so the import has to replace a project that was left
    // in an uneven state.
    f.db.exec(QStringLiteral("delete from points where dprid=1 and Pcode='P4'"));

    const ImportedGraph graph = f.import(fileName);
    // The export writes one edge per pair. A duplicate counted here would mean that an edge was
    // written twice or read twice.
    QCOMPARE(graph.duplicatePairs, 0);
    compareProjects(f.user(), original);
    QCOMPARE(f.user().lengthFactor, original.lengthFactor);
    // The edges carry the codes and names by the store's rules, and only connected edges exist.
    DataSet edges(f.db);
    // Number 1 is the user project. Sorting by id gives the order of storing, which is what the
    // comparison with the last original edge relies on.
    edges.open(QStringLiteral("select Ecode, Pcode1, Pcode2, Pname2, Relation from edges"
                              " where dprid=1 order by id"));
    QCOMPARE(edges.recordCount(), static_cast<int>(original.edges.size()));
    const EdgeRow& last = original.edges.back();
    edges.first();
    // Walks to the last record, one step fewer than there are records.
    for (int i = 1; i < edges.recordCount(); ++i)
        edges.next();
    // An edge's code is its two points' codes joined in the order of the edge: the small project's
    // last edge, from index 1 to 3, is P2P4.
    QCOMPARE(edges.text(QStringLiteral("Ecode")),
             pointCode(last.first + 1) + pointCode(last.second + 1));
    QCOMPARE(edges.text(QStringLiteral("Pname2")),
             original.points[static_cast<size_t>(last.second)].name);
    QVERIFY(edges.boolean(QStringLiteral("Relation")));
    // The demonstration project is not touched.
    QCOMPARE(countProject(f.db, ProjectId::Demonstration).points, 12);
}

void TestIo::pairsGivenBothWays_data() {
    QTest::addColumn<QByteArray>("edges"); // in a graph whose edges are directed by default
    QTest::addColumn<QStringList>("arcs");
    QTest::addColumn<int>("duplicates");
    QTest::addColumn<int>("differing");
    // Builds one edge element. The first arg() call fills %1 and %2, and each later one takes the
    // lowest marker left, so the length goes to %3 and the extra attributes to %4, although %4
    // stands earlier in the text.
    const auto edge = [](const char* from, const char* to, int length, const char* more = "") {
        return QStringLiteral(R"(<edge source="%1" target="%2" %4><data key="w">%3</data></edge>)")
            .arg(QLatin1String(from), QLatin1String(to))
            .arg(length)
            .arg(QLatin1String(more))
            .toUtf8();
    };
    QTest::newRow("one way only") << edge("a", "b", 5) << texts("a>b 5") << 0 << 0;
    QTest::newRow("against the points' order") << edge("b", "a", 5) << texts("b>a 5") << 0 << 0;
    QTest::newRow("both ways alike")
        << edge("b", "a", 5) + edge("a", "b", 5) << texts("a-b 5") << 0 << 0;
    // 5 one way and 7 the other cannot be one two-way edge. The pair is counted once as differing,
    // and neither edge counts as a duplicate.
    QTest::newRow("both ways, different")
        << edge("a", "b", 5) + edge("b", "a", 7) << texts("a>b 5|b>a 7") << 0 << 1;
    // The shortest way from a to b is 3, not 5, and the way back is 3 as well, so one two-way edge
    // of 3 remains and the longer edge counts as the one duplicate.
    QTest::newRow("the same way twice")
        << edge("a", "b", 5) + edge("a", "b", 3) + edge("b", "a", 3) << texts("a-b 3") << 1 << 0;
    // The undirected edge gives 3 in both directions. The one-way edge of 8 is longer than that,
    // so it adds nothing and is counted as a duplicate.
    QTest::newRow("two-way and a longer one-way")
        << edge("a", "b", 3, R"(directed="false")") + edge("a", "b", 8) << texts("a-b 3") << 1 << 0;
    // The two-way edge serves the way back alone.
    QTest::newRow("two-way and a shorter one-way")
        << edge("a", "b", 10, R"(directed="false")") + edge("a", "b", 4) << texts("b>a 10|a>b 4")
        << 0 << 1;
    // The self-loop disappears without being counted among the duplicates.
    QTest::newRow("a self-loop") << edge("a", "a", 1) + edge("a", "b", 2) << texts("a>b 2") << 0
                                 << 0;
}

// Directed edges between a pair settle as the shortest way in each direction: one two-way edge
// when both come to the same length, else a one-way edge each way.
void TestIo::pairsGivenBothWays() {
    QFETCH(QByteArray, edges);
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("g.graphml")),
              R"(<graphml><key id="w" for="edge" attr.name="weight"/>
                 <key id="x" for="node" attr.name="x"/><key id="y" for="node" attr.name="y"/>
                 <graph edgedefault="directed">
                 <node id="a"><data key="x">0</data><data key="y">0</data></node>
                 <node id="b"><data key="x">300</data><data key="y">0</data></node>)" +
                  edges + "</graph></graphml>");
    const ImportedGraph graph = *readGraphFile(f.dir.file(QStringLiteral("g.graphml")));
    // Checked here as read and again below as stored, so a failure shows whether the reader or the
    // store is at fault.
    QTEST(arcs(graph.rows), "arcs");
    // The store's own message is worth more than the bare report of an uncaught exception.
    try {
        QVERIFY(storeImported(f.db, graph));
    } catch (const StoreError& error) {
        QFAIL(qPrintable(error.message()));
    }
    QTEST(arcs(f.user()), "arcs");
    QTEST(graph.duplicatePairs, "duplicates");
    QTEST(graph.differingTwoWayPairs, "differing");
}

void TestIo::directedGraphMlFromNetworkx_data() {
    QTest::addColumn<QString>("exportedAs");
    QTest::newRow("GraphML") << QStringLiteral("back.graphml");
    QTest::newRow("CSV") << QStringLiteral("back.csv");
}

// A DiGraph as networkx writes it (io/data/digraph.graphml): from A the shortest way to D is
// A→E→D, 3.9 km, not the 3.1 km of A-B-C-D against D→C. Each arc keeps its direction, a pair
// given both ways alike is one two-way edge; exported and read back, the project is the same.
void TestIo::directedGraphMlFromNetworkx() {
    QFETCH(QString, exportedAs);
    Fixture f;
    // LUMBREL_IO_TEST_DATA has to be a string literal supplied by the build: the compiler joins it
    // to the file name that follows.
    const QString fixture = QStringLiteral(LUMBREL_IO_TEST_DATA "/digraph.graphml");
    ImportedGraph graph = *readGraphFile(fixture);
    applyLengthFactor(graph, suggestedLengthFactor(graph), fixture);
    QVERIFY(storeImported(f.db, graph));
    const ProjectRows imported = f.user();
    QCOMPARE(imported.lengthFactor, 10);
    // Lengths at factor 10, so 12 stands for 1.2 km. A and B come to the same length both ways and
    // share one two-way edge; B and C differ with 11 and 9 and keep an edge each way. That leaves
    // five one-way edges.
    QCOMPARE(arcs(imported), texts("A-B 12|A>E 15|B>C 11|C>B 9|D>C 10|E>D 24"));
    QCOMPARE(graph.oneWayEdges, 5);
    QVERIFY2(importRemarks(graph).contains(QStringLiteral("5 条单向边")),
             qPrintable(importRemarks(graph)));

    exportProject(f.db, ProjectId::User, f.dir.file(exportedAs));
    QVERIFY(replaceProject(f.db, ProjectId::User, smallProject()));
    ImportedGraph back = *readGraphFile(f.dir.file(exportedAs));
    // The factor is asked for once more and applied, the same steps as for the first file, so both
    // formats take one path before the projects are compared.
    applyLengthFactor(back, suggestedLengthFactor(back), exportedAs);
    QVERIFY(storeImported(f.db, back));
    QCOMPARE(back.duplicatePairs, 0);
    compareProjects(f.user(), imported);
}

void TestIo::csvDirectionColumn_data() {
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("values"); // of the edges a-b, b-c, c-a
    QTest::addColumn<QStringList>("arcs");
    // The third row of the edges file reads c,a,3. Told to run in reverse, it becomes the one-way
    // edge from a to c.
    QTest::newRow("单向") << "单向"
                          << "单向,双向,反向" << texts("a>b 1|b-c 2|a>c 3");
    // A blank cell means two-way, so a user need only mark the one-way rows.
    QTest::newRow("方向, one blank") << "方向"
                                     << "双向,,单向" << texts("a-b 1|b-c 2|c>a 3");
    QTest::newRow("oneway yes/no") << "oneway"
                                   << "yes,no,-1" << texts("a>b 1|b-c 2|a>c 3");
    QTest::newRow("oneway 1/0") << "OneWay"
                                << "1,0,reverse" << texts("a>b 1|b-c 2|a>c 3");
    QTest::newRow("directed") << "directed"
                              << "true,false,TRUE" << texts("a>b 1|b-c 2|c>a 3");
    // No expected edges means that the file must be refused.
    QTest::newRow("not a direction") << "oneway"
                                     << "yes,sometimes,no" << QStringList();
}

// A direction column in the edges file: one-way rows become one-way edges (-1 and 反向 from the
// second point to the first), anything else is refused naming its line.
void TestIo::csvDirectionColumn() {
    QFETCH(QString, heading);
    QFETCH(QString, values);
    QFETCH(QStringList, arcs);
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("d.csv")), "name,x,y\na,0,0\nb,10,0\nc,20,0\n");
    // split() keeps empty parts, so "双向,,单向" still gives the three values that are indexed below.
    const QStringList value = values.split(QLatin1Char(','));
    // The edges file is not named in the import. It is found by its name, the points file's with
    // _edges added.
    writeFile(f.dir.file(QStringLiteral("d_edges.csv")),
              QStringLiteral("first,second,length,%1\na,b,1,%2\nb,c,2,%3\nc,a,3,%4\n")
                  .arg(heading, value[0], value[1], value[2])
                  .toUtf8());
    try {
        f.import(QStringLiteral("d.csv"));
        QVERIFY2(!arcs.isEmpty(), "imported");
        // The local list hides the function of the same name, hence the leading colons.
        QCOMPARE(::arcs(f.user()), arcs);
    } catch (const ImportError& error) {
        QVERIFY2(arcs.isEmpty(), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("第 3 行")) &&
                     error.message().contains(QStringLiteral("sometimes")),
                 qPrintable(error.message()));
    }
}

void TestIo::graphMlKeys_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QVariant>("length"); // of the edge P1P2
    QTest::addColumn<QPoint>("second");   // the second edge's ends
    QTest::addColumn<bool>("oneway");     // both edges
    // 12.5 becomes 13 because Fixture::import applies no factor: the length is rounded as it
    // stands.
    QTest::newRow("networkx") << networkxFile << QVariant(13) << QPoint(0, 2) << false;
    QTest::newRow("igraph") << igraphFile << QVariant(13) << QPoint(0, 2) << false;
    // A directed graph: its second edge leads from n2 to n0.
    QTest::newRow("yEd") << yedFile << QVariant() << QPoint(2, 0) << true;
    QTest::newRow("byte-order mark")
        << QByteArray("\xEF\xBB\xBF") + networkxFile << QVariant(13) << QPoint(0, 2) << false;
}

void TestIo::graphMlKeys() {
    QFETCH(QByteArray, content);
    QFETCH(QVariant, length);
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("g.graphml")), content);
    f.import(QStringLiteral("g.graphml"));
    const ProjectRows rows = f.user();
    QCOMPARE(rows.points.size(), size_t(3));
    QCOMPARE(rows.points[0].name, QStringLiteral("Alpha"));
    QCOMPARE(QPoint(rows.points[0].x, rows.points[0].y), QPoint(10, 21));
    QCOMPARE(QPoint(rows.points[1].x, rows.points[1].y), QPoint(110, 20));
    QCOMPARE(QPoint(rows.points[2].x, rows.points[2].y), QPoint(10, -30));
    QCOMPARE(rows.points[1].code, QStringLiteral("P2"));
    QCOMPARE(rows.edges.size(), size_t(2));
    // An undirected edge is stored with the smaller index first, also where the file gives it as b
    // to a.
    QCOMPARE(QPoint(rows.edges[0].first, rows.edges[0].second), QPoint(0, 1));
    QCOMPARE(rows.edges[0].length, length);
    // The distance on the canvas, cut to a whole number: from (10, 21) to (110, 20) it is 100.005.
    // The length from the file is kept apart from it.
    QCOMPARE(rows.edges[0].lengthCal, QVariant(100));
    QTEST(QPoint(rows.edges[1].first, rows.edges[1].second), "second");
    // Straight down from y = 21 to y = -30.
    QCOMPARE(rows.edges[1].lengthCal, QVariant(51));
    QTEST(rows.edges[0].oneway, "oneway");
    QTEST(rows.edges[1].oneway, "oneway");
}

void TestIo::layoutWithoutCoordinates() {
    Fixture f;
    QByteArray content = "<graphml><graph edgedefault=\"undirected\">";
    for (int i = 0; i < 12; ++i)
        content += "<node id=\"v" + QByteArray::number(i) + "\"/>";
    // The remainder joins the last node to the first and closes the ring.
    for (int i = 0; i < 12; ++i)
        content += "<edge source=\"v" + QByteArray::number(i) + "\" target=\"v" +
                   QByteArray::number((i + 1) % 12) + "\"/>";
    content += "</graph></graphml>";
    writeFile(f.dir.file(QStringLiteral("ring.graphml")), content);
    f.import(QStringLiteral("ring.graphml"));
    const ProjectRows rows = f.user();
    QCOMPARE(rows.points.size(), size_t(12));
    QSet<QPair<int, int>> places;
    for (const PointRow& p : rows.points) {
        // The canvas is 800 by 550 pixels. A point outside it would be hard to find for a user
        // whose file gave no places at all.
        QVERIFY2(p.x >= 0 && p.x <= 800 && p.y >= 0 && p.y <= 550,
                 qPrintable(QStringLiteral("%1,%2").arg(p.x).arg(p.y)));
        places.insert({p.x, p.y});
    }
    // Twelve different places: two points on one pixel could not be told apart or picked.
    QCOMPARE(places.size(), 12);
    // The layout uses the canvas, and computed lengths follow it.
    int right = 0;
    for (const PointRow& p : rows.points)
        right = std::max(right, p.x);
    QVERIFY(right > 400);
    const EdgeRow& e = rows.edges.front();
    const PointRow& a = rows.points[static_cast<size_t>(e.first)];
    const PointRow& b = rows.points[static_cast<size_t>(e.second)];
    // The computed length is the distance between the laid-out places with its fraction cut off,
    // so it has to be worked out after the layout, not while reading.
    QCOMPARE(e.lengthCal.toInt(),
             static_cast<int>(std::hypot(double(a.x - b.x), double(a.y - b.y))));
    // The file gives no lengths, and the layout must not invent any.
    QVERIFY(e.length.isNull());
}

// Reading reports how far it has come, then the layout of a graph without coordinates its rounds;
// either may cancel, and then nothing is read.
void TestIo::progressAndCancel_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("placed");     // the file gives coordinates
    // The stage at whose first report the callback says no; -1 matches no stage.
    QTest::addColumn<int>("cancelStage"); // -1: none
    QTest::newRow("laid out") << "ring.graphml" << false << -1;
    QTest::newRow("cancelled while reading")
        << "ring.graphml" << false << int(ImportStage::Reading);
    QTest::newRow("cancelled while laid out")
        << "ring.graphml" << false << int(ImportStage::Layout);
    QTest::newRow("CSV cancelled while reading") << "grid.csv" << true << int(ImportStage::Reading);
    QTest::newRow("GeoJSON cancelled while reading")
        << "roads.geojson" << true << int(ImportStage::Reading);
}

void TestIo::progressAndCancel() {
    QFETCH(QString, fileName);
    QFETCH(bool, placed);
    QFETCH(int, cancelStage);
    Fixture f;
    constexpr int Count = 5000; // enough elements for reading to report on the way
    QByteArray content;
    if (fileName.endsWith(QLatin1String(".graphml"))) {
        content = "<graphml><graph edgedefault=\"undirected\">";
        // Each edge but the last comes before its target node in the file, so the reader cannot
        // expect both ends to be known when it meets an edge.
        for (int i = 0; i < Count; ++i)
            content += "<node id=\"v" + QByteArray::number(i) + "\"/><edge source=\"v" +
                       QByteArray::number(i) + "\" target=\"v" +
                       QByteArray::number((i + 1) % Count) + "\"/>";
        content += "</graph></graphml>";
    } else if (fileName.endsWith(QLatin1String(".csv"))) {
        content = "code,x,y\n";
        // Forty times as many rows, 200000 in all, because a row here is only a few bytes long.
        // The count is not compared later, as the one CSV case is cancelled.
        for (int i = 0; i < Count * 40; ++i)
            content += "p" + QByteArray::number(i) + "," + QByteArray::number(i % 1000) + "," +
                       QByteArray::number(i / 1000) + "\n";
    } else {
        content = R"({"type":"FeatureCollection","features":[)";
        // Neighbouring features share an end: the first runs from 116.100000 to 116.100001 and the
        // next starts there. The offset of 100000 keeps six digits behind the point for every i.
        for (int i = 0; i < Count; ++i)
            content += (i ? "," : "") +
                       QByteArray(R"({"type":"Feature","geometry":{"type":"LineString",)") +
                       R"("coordinates":[[116.)" + QByteArray::number(100000 + i) + ",39.9],[116." +
                       QByteArray::number(100001 + i) + ",39.9]]}}";
        content += "]}";
    }
    writeFile(f.dir.file(fileName), content);
    QList<ImportStage> stages;
    qint64 lastDone = -1;
    bool rising = true;
    const auto graph =
        readGraphFile(f.dir.file(fileName), [&](ImportStage stage, qint64 done, qint64 total) {
            // Each stage counts from the start again, so the last value is forgotten when the
            // stage changes.
            if (!stages.isEmpty() && stages.back() != stage)
                lastDone = -1;
            // Within a stage the count may stand still but not fall, and it never passes a total
            // that must be above 0. A progress bar can divide by it without a check.
            rising = rising && done >= lastDone && done <= total && total > 0;
            lastDone = done;
            stages << stage;
            // Returning false asks the reader to stop.
            return int(stage) != cancelStage;
        });
    QVERIFY(rising);
    QVERIFY(!stages.isEmpty());
    QCOMPARE(stages.front(), ImportStage::Reading);
    // After a cancel there is no graph, and the last report came from the stage that was
    // cancelled: no later stage was started.
    if (cancelStage >= 0) {
        QVERIFY(!graph);
        QCOMPARE(int(stages.back()), cancelStage);
        return;
    }
    QVERIFY(graph);
    // The layout runs exactly when the file gives no coordinates.
    QCOMPARE(stages.contains(ImportStage::Layout), !placed);
    // More than one report is needed for a cancel button to have a chance during the reading.
    // Count is chosen with this in mind.
    QVERIFY(stages.count(ImportStage::Reading) > 1);
    QCOMPARE(graph->rows.points.size(), size_t(Count));
}

// A cancel in the progress window while the file is read ends the import before its question,
// with the same message as a cancel while storing.
void TestIo::importCancelledWhileReading() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    const ProjectRows before = readProject(form.ADOConnection1, ProjectId::User);
    writeFile(dir.file(QStringLiteral("g.graphml")), networkxFile);
    dialogs.fileNames = {dir.file(QStringLiteral("g.graphml"))};
    // The first time the progress window lets events through, the user cancels.
    QTimer::singleShot(0, &form, [&form] {
        if (auto* progress = form.findChild<QProgressDialog*>(QStringLiteral("CountedProgress")))
            progress->cancel();
    });
    trigger(form, "Import1");
    // The confirmation comes after the reading, so a cancel during the reading means that nothing
    // has been asked.
    QCOMPARE(dialogs.questions.size(), 0);
    QCOMPARE(dialogs.messages, QStringList{QStringLiteral("导入已取消，用户项目没有改变。")});
    compareProjects(readProject(form.ADOConnection1, ProjectId::User), before);
}

void TestIo::csvQuotingAndByteOrderMark_data() {
    QTest::addColumn<QByteArray>("bom");
    QTest::newRow("with byte-order mark") << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("without") << QByteArray();
}

void TestIo::csvQuotingAndByteOrderMark() {
    QFETCH(QByteArray, bom);
    Fixture f;
    // The first field holds a comma and doubled quotes, the note a line break inside its quotes.
    // Line ends are mixed, a blank line stands between two points, and the headings are
    // capitalised and have no code column. The points span 104.5 units, enough to keep their own
    // coordinates.
    writeFile(f.dir.file(QStringLiteral("net.csv")),
              bom + "Name,X,Y,Note\r\n\"North, \"\"old\"\" gate\",1,2,\"two\r\nlines\"\r\n"
                    "南站,103.5,104.4,\r\n\r\nWest,-1,0,x\n");
    writeFile(f.dir.file(QStringLiteral("net_edges.csv")),
              bom + "from,to,length\r\n\"North, \"\"old\"\" gate\",南站,12\r\nWest,南站,\r\n");
    f.import(QStringLiteral("net.csv"));
    const ProjectRows rows = f.user();
    QCOMPARE(rows.points.size(), size_t(3));
    QCOMPARE(rows.points[0].name, QStringLiteral("North, \"old\" gate"));
    QCOMPARE(rows.points[0].memo, QStringLiteral("two\r\nlines"));
    QCOMPARE(rows.points[1].name, QStringLiteral("南站"));
    // 103.5 rounds up and 104.4 down, so both come to 104.
    QCOMPARE(QPoint(rows.points[1].x, rows.points[1].y), QPoint(104, 104));
    // Codes count the points, not the lines: the blank line before West leaves no gap.
    QCOMPARE(rows.points[2].code, QStringLiteral("P3"));
    QCOMPARE(rows.edges.size(), size_t(2));
    QCOMPARE(rows.edges[0].length, QVariant(12));
    // The file says West to 南站, index 2 to 1. The edge is two-way, so the smaller index is stored
    // first.
    QCOMPARE(QPoint(rows.edges[1].first, rows.edges[1].second), QPoint(1, 2));
    QVERIFY(rows.edges[1].length.isNull());
}

void TestIo::duplicatesAndSelfLoops() {
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("d.csv")), "code,x,y\na,0,0\nb,10,0\nc,20,0\n");
    // Three edges join a and b in either order, and the shortest, 5, stays: two duplicates.
    // Between b and c one of the two edges has no length, which makes the third. c,c is a
    // self-loop and is counted apart.
    writeFile(f.dir.file(QStringLiteral("d_edges.csv")),
              "first,second,length\na,b,9\nb,a,5\na,b,7\nc,c,1\nb,c,\nc,b,4\n");
    const ImportedGraph graph = f.import(QStringLiteral("d.csv"));
    QCOMPARE(graph.duplicatePairs, 3);
    QCOMPARE(graph.selfLoops, 1);
    QVERIFY(importRemarks(graph).contains(QStringLiteral("3 条重复的边")));
    QVERIFY(importRemarks(graph).contains(QStringLiteral("1 条自环边")));
    const ProjectRows rows = f.user();
    QCOMPARE(rows.edges.size(), size_t(2));
    QCOMPARE(rows.edges[0].length, QVariant(5));
    QCOMPARE(rows.edges[1].length, QVariant(4)); // a length beats none
    // With no name column, the code serves as the name.
    QCOMPARE(rows.points[0].name, QStringLiteral("a"));
}

void TestIo::badFiles_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("edges"); // the CSV edges file, when given
    // The place the message must name. Where it is empty, the test looks for the file name
    // instead.
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("cause");
    // A null array, which the test tells apart from an edges file that exists but is empty.
    const QByteArray none;
    const QByteArray head = "<graphml><key id=\"x\" for=\"node\" attr.name=\"x\"/><key id=\"y\" "
                            "for=\"node\" attr.name=\"y\"/><key id=\"w\" for=\"edge\" "
                            "attr.name=\"length\"/><graph>\n";
    const QByteArray ab =
        "<node id=\"a\"><data key=\"x\">1</data><data key=\"y\">2</data></node>\n"
        "<node id=\"b\"><data key=\"x\">3</data><data key=\"y\">4</data></node>\n";
    QTest::newRow("empty GraphML") << "e.graphml" << QByteArray("  \n") << none << ""
                                   << "文件是空的";
    QTest::newRow("CSV named GraphML") << "c.graphml" << QByteArray("a,b\n1,2\n") << none << ""
                                       << "内容不是 GraphML";
    // What the content shows wins over the name; a name breaks the tie only for content that
    // shows no format.
    QTest::newRow("other XML named GeoJSON")
        << "g.geojson" << QByteArray("<svg></svg>") << none << ""
        << "内容不是 GeoJSON（看起来是 XML）";
    QTest::newRow("other XML") << "o.graphml" << QByteArray("<svg></svg>") << none << "第 1 行"
                               << "根元素是 <svg>";
    QTest::newRow("broken XML") << "b.graphml" << head + ab + "<edge source=\"a\"" << none
                                << "第 4 行"
                                << "XML 格式错误";
    QTest::newRow("missing node") << "m.graphml"
                                  << head + ab +
                                         "<edge source=\"a\" target=\"z\"/></graph></graphml>"
                                  << none << "第 4 行的边“a”—“z”"
                                  << "节点“z”不存在";
    QTest::newRow("length not a number")
        << "l.graphml"
        << head + ab +
               "<edge source=\"a\" target=\"b\"><data key=\"w\">far</data></edge>"
               "</graph></graphml>"
        << none << "第 4 行的边"
        << "边长“far”不是数字";
    // Some nodes have coordinates and one has none, which is refused. A file where no node has any
    // is laid out instead, as layoutWithoutCoordinates shows.
    QTest::newRow("node without coordinates")
        << "n.graphml" << head + ab + "<node id=\"c\"/></graph></graphml>" << none
        << "第 4 行的节点“c”"
        << "质点没有坐标";
    QTest::newRow("GraphML node id twice")
        << "t.graphml"
        << head + ab +
               "<node id=\"a\"><data key=\"x\">5</data><data key=\"y\">6</data></node>"
               "</graph></graphml>"
        << none << "第 4 行"
        << "节点 id“a”重复";
    QTest::newRow("GraphML without nodes") << "z.graphml" << QByteArray("<graphml/>") << none << ""
                                           << "没有质点";
    QTest::newRow("CSV without x") << "p.csv" << QByteArray("code,y\na,1\n") << none << "第 1 行"
                                   << "没有“x”列";
    // The blank line is counted: heading 1, a 2, blank 3, b 4. The user has to find the line in an
    // editor that counts it too.
    QTest::newRow("CSV point without y")
        << "p.csv" << QByteArray("code,x,y\na,1,2\n\nb,3,\n") << none << "第 4 行"
        << "质点“b”没有坐标";
    QTest::newRow("CSV code twice")
        << "p.csv" << QByteArray("code,x,y\na,1,2\nb,3,4\na,5,6\n") << none << "第 4 行"
        << "质点“a”重复";
    QTest::newRow("CSV coordinate not a number")
        << "p.csv" << QByteArray("code,x,y\na,1,2\nb,3,north\n") << none << "第 3 行"
        << "坐标“north”不是数字";
    // The message names the line on which the quoted field was opened.
    QTest::newRow("CSV open quote")
        << "p.csv" << QByteArray("code,x,y\n\"a,1,2\n") << none << "第 2 行"
        << "引号没有结束";
    QTest::newRow("CSV edge to a missing point")
        << "p.csv" << QByteArray("code,x,y\na,1,2\nb,3,4\n")
        << QByteArray("first,second,length\na,b,1\nb,q,2\n") << "p_edges.csv”，第 3 行"
        << "质点“q”在质点文件中不存在";
    QTest::newRow("CSV length not a number")
        << "p.csv" << QByteArray("code,x,y\na,1,2\nb,3,4\n")
        << QByteArray("first,second,length\na,b,1 km\n") << "第 2 行"
        << "边长“1 km”不是数字";
    // The edges file is there, so it is read and refused. Without the file, the points alone would
    // be imported.
    QTest::newRow("CSV empty edges file")
        << "p.csv" << QByteArray("code,x,y\na,1,2\n") << QByteArray("\n") << "p_edges.csv"
        << "文件是空的";
    QTest::newRow("neither UTF-8 nor GB18030")
        << "p.csv" << QByteArray("code,x,y\n\xB1\xFF,1,2\n") << none << ""
        << "既不是 UTF-8 也不是 GB18030";
    // A refused heading tells how the file was read and which columns it needs.
    QTest::newRow("CSV GBK semicolon without x")
        << "p.csv"
        << QByteArray("\xD6\xCA\xB5\xE3\xB4\xFA\xBA\xC5;Y\xD7\xDD\xD7\xF8\xB1\xEA\r\n"
                      "\xBC\xD7;1\r\n") // 质点代号;Y纵坐标 / 甲;1
        << none << "第 1 行"
        << "以分号分隔、按 GB18030 编码读取，质点文件须有“质点代号”或“质点名称”、“X横坐标”、"
           "“Y纵坐标”列";
    QTest::newRow("CSV tab edges without second")
        << "p.csv" << QByteArray("code\tx\ty\na\t1\t2\n") << QByteArray("first\tlength\na\t1\n")
        << "p_edges.csv”，第 1 行"
        << "以制表符分隔、按 UTF-8 编码读取，边文件须有“质点1”、“质点2”列";
    QTest::newRow("CSV only separators") << "p.csv" << QByteArray(";;;\r\n;;;\r\n") << none << ""
                                         << "文件是空的";
    QTest::newRow("CSV decimal comma in a comma file")
        << "p.csv" << QByteArray("code,x,y\na,1,5,2\n") << none << "第 2 行"
        << "有 4 个字段，标题行只有 3 个";
    // The stray bracket stands on the third line, and the message has to count the lines up to it.
    QTest::newRow("GeoJSON not JSON")
        << "r.geojson" << QByteArray("{\n\"type\": \"Feature\",\n]") << none << "第 3 行"
        << "JSON 格式错误";
    QTest::newRow("GeoJSON without roads")
        << "r.geojson" << QByteArray(R"({"type":"FeatureCollection","features":[{"type":"Feature",
            "geometry":{"type":"Point","coordinates":[1,2]}}]})")
        << none << ""
        << "没有道路";
    QTest::newRow("OSM broken XML")
        << "m.osm" << QByteArray("<osm version=\"0.6\"><node id=\"1\"") << none << ""
        << "不是可读的 OpenStreetMap 文件";
    QTest::newRow("OSM not XML") << "m.osm" << QByteArray("{\"name\": \"Feature\"}") << none << ""
                                 << "内容不是 XML（看起来是 JSON）";
    // The length is given because the data hold a zero byte, at which QByteArray would otherwise
    // stop reading the literal.
    QTest::newRow("random binary")
        << "r.bin" << QByteArray("\x1f\x8b\x08\0\x93\x01\xfe", 7) << none << ""
        << "内容是二进制数据";
    QTest::newRow("binary without a known extension")
        << "roads.dat" << QByteArray("\0\0\0\x0eOSMData\x01\x02", 14) << none << ""
        << "不是可以导入的图文件";
    QTest::newRow("other XML without a known name")
        << "o.dat" << QByteArray("<?xml version=\"1.0\"?>\n<!-- map -->\n<svg/>") << none << ""
        << "根元素是 <svg>";
    QTest::newRow("JSON that is no GeoJSON")
        << "n.dat" << QByteArray(R"({"directed": false, "nodes": [], "links": []})") << none << ""
        << "没有 GeoJSON 的 \"type\"";
    QTest::newRow("text without a separator")
        << "w.dat" << QByteArray("just words\nand more\n") << none << ""
        << "不是 CSV 的标题行";
    // The way and its nodes are in order, but a road under construction is kept for no use, so no
    // road remains.
    QTest::newRow("OSM without roads")
        << "m.osm" << QByteArray(R"(<osm version="0.6"><node id="1" lat="39.9" lon="116.4"/>
            <node id="2" lat="39.9" lon="116.5"/><way id="3"><nd ref="1"/><nd ref="2"/>
            <tag k="highway" v="construction"/></way></osm>)")
        << none << ""
        << "没有道路";
    QTest::newRow("PBF not PBF") << "m.osm.pbf"
                                 << QByteArray("\0\0\0\x0d", 4) + "not a block at all" << none << ""
                                 << "不是可读的 OpenStreetMap 文件";
    // 500000 cannot be a longitude. Metres of a projected map look like this, and the message says
    // that degrees are expected.
    QTest::newRow("GeoJSON not degrees")
        << "r.geojson" << QByteArray(R"({"type":"FeatureCollection","features":[{"type":"Feature",
            "geometry":{"type":"LineString","coordinates":[[1,2],[500000,3]]}}]})")
        << none << "第 1 个要素"
        << "不是经纬度";
}

void TestIo::badFiles() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, edges);
    QFETCH(QString, where);
    QFETCH(QString, cause);
    Fixture f;
    QVERIFY(replaceProject(f.db, ProjectId::User, smallProject()));
    const ProjectRows before = f.user();
    writeFile(f.dir.file(fileName), content);
    // The name fits p.csv, so a row that brings an edges file has to use that name for its points.
    if (!edges.isNull())
        writeFile(f.dir.file(QStringLiteral("p_edges.csv")), edges);
    try {
        f.import(fileName);
        QFAIL("imported a bad file");
    } catch (const ImportError& error) {
        const QString message = error.message();
        // Either the place given by the row or, when that is empty, the name of the file has to be
        // in the message.
        QVERIFY2(message.contains(where.isEmpty() ? fileName : where), qPrintable(message));
        QVERIFY2(message.contains(cause), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String(".")), qPrintable(message)); // names the file
    } catch (const std::exception& unexpected) {
        QFAIL(unexpected.what());
    }
    // Whatever was wrong with the file, the project stored before it is still there unchanged.
    compareProjects(f.user(), before);
}

// Three streets: one west-east, one south-north crossing it (both ends dead ends), and a loop
// that leaves the first street's east end and comes back to it.
void TestIo::roadNetwork() {
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("roads.geojson")), R"({
      "type": "FeatureCollection",
      "features": [
        {"type": "Feature", "properties": {"name": "长安街"},
         "geometry": {"type": "LineString",
                      "coordinates": [[116.400, 39.9], [116.401, 39.9], [116.402, 39.9]]}},
        {"type": "Feature", "properties": {"name": "南北路"},
         "geometry": {"type": "MultiLineString",
                      "coordinates": [[[116.401, 39.899], [116.401, 39.9]],
                                      [[116.401, 39.9], [116.401, 39.901]]]}},
        {"type": "Feature", "properties": {},
         "geometry": {"type": "LineString",
                      "coordinates": [[116.402, 39.9], [116.403, 39.9], [116.403, 39.901],
                                      [116.402, 39.901], [116.402, 39.9]]}},
        {"type": "Feature", "properties": {"name": "站"},
         "geometry": {"type": "Point", "coordinates": [116.5, 39.95]}}
      ]})");
    const ImportedGraph graph = f.import(QStringLiteral("roads.geojson"));
    QCOMPARE(graph.duplicatePairs, 0);
    // The third road starts and ends at the same junction. Kept whole it would be a self-loop, so
    // it must be divided, and neither counter may report it as something left out.
    QCOMPARE(graph.selfLoops, 0);
    const ProjectRows rows = f.user();
    // Junctions in the order the roads reach them; 85.3 m a thousandth of a degree east,
    // 111.2 m north; the north-west corner (116.400, 39.901) at the origin.
    const QList<QPoint> places{{0, 111}, {85, 111},  {171, 111}, {85, 222},
                               {85, 0},  {256, 111}, {256, 0}};
    // The first street's middle vertex counts as a junction, because another street meets it
    // there. The separate station far to the east and north adds no point and does not move the
    // origin.
    QCOMPARE(rows.points.size(), size_t(places.size()));
    for (int i = 0; i < places.size(); ++i)
        QCOMPARE(QPoint(rows.points[size_t(i)].x, rows.points[size_t(i)].y), places[i]);
    // The note is a plain literal and is decoded as UTF-8 when compared.
    struct Expected {
        int a, b, metres;
        const char* note;
    };
    // The loop at point 2 is opened at two of its corners, points 5 and 6. With one corner there
    // would be two edges between the same pair, of which only one could be stored. Its last edge
    // goes round the remaining corner, 111 m + 85 m = 196 m, and keeps that length although its
    // ends lie closer together.
    const Expected expected[] = {{0, 1, 85, "长安街"},  {1, 2, 85, "长安街"}, {1, 3, 111, "南北路"},
                                 {1, 4, 111, "南北路"}, {2, 5, 85, ""},       {5, 6, 111, ""},
                                 {2, 6, 196, ""}};
    QCOMPARE(rows.edges.size(), std::size(expected));
    for (size_t i = 0; i < rows.edges.size(); ++i) {
        const EdgeRow& e = rows.edges[i];
        QCOMPARE(QPoint(e.first, e.second), QPoint(expected[i].a, expected[i].b));
        QCOMPARE(e.length, QVariant(expected[i].metres));
        QCOMPARE(e.memo, QString::fromUtf8(expected[i].note));
    }
    // One pixel is one metre, so the computed length of this straight edge equals its length in
    // metres.
    QCOMPARE(rows.edges[0].lengthCal, QVariant(85));
}

void TestIo::cancelledImportChangesNothing() {
    Fixture f;
    QVERIFY(replaceProject(f.db, ProjectId::User, smallProject()));
    const ProjectRows before = f.user();
    ImportedGraph graph;
    graph.rows = generatedProject(1000);
    // The user cancels at the first report, half-way through the rows.
    qint64 doneWhenCancelled = 0;
    qint64 total = 0;
    // Returning false at the first report ends the storing, so the two values kept are those of
    // that single report.
    const bool stored = storeImported(f.db, graph, [&](qint64 done, qint64 all) {
        doneWhenCancelled = done;
        total = all;
        return false;
    });
    QVERIFY(!stored);
    // Strictly between nothing and everything: the cancel has to come when some rows are already
    // written, or the test would not show that they are taken back.
    QVERIFY(doneWhenCancelled > 0 && doneWhenCancelled < total);
    compareProjects(f.user(), before);
    // Nothing stays open: a later import goes through.
    QVERIFY(storeImported(f.db, graph));
    QCOMPARE(f.user().points.size(), size_t(1000));
}

namespace {

void trigger(TForm1& form, const char* action) {
    // Actions are found by object name, so renaming one in the form makes this check fail. The
    // failure leaves the helper, not the test that called it.
    QAction* found = form.findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY(found);
    // The connected slot runs within this call, dialogs included, so the tests can look at
    // messages and files as soon as it returns.
    found->trigger();
}

// Where the scene's origin lies in a picture of the drawing.
QPoint pictureOrigin(const TForm1& form) {
    // A scene place minus this origin is its pixel in the picture. Rounding goes down, also below
    // zero: a left edge at -12.3 gives -13 less the margin.
    const QPointF topLeft = form.drawing().drawnBounds().topLeft();
    return QPoint(int(std::floor(topLeft.x())) - PictureMargin,
                  int(std::floor(topLeft.y())) - PictureMargin);
}

} // namespace

// From the menu, with the demonstration project current: the question names both counts, the
// user project is shown fitted to the window, the final message counts what was left out.
void TestIo::importThroughTheWindow() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // A small window makes the fitting visible: the imported drawing is more than 3000 units wide
    // and cannot show whole at full size.
    form.resize(600, 400);
    form.show();
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->setChecked(true);
    QCOMPARE(form.dprid(), QStringLiteral("2"));

    // A spread-out copy of the small project, one edge given twice.
    QByteArray content = networkxFile;
    // Moves the second point to x = 3000, which also gives the picture check below a circle in an
    // otherwise empty place.
    content.replace("<data key=\"d0\">110</data>", "<data key=\"d0\">3000</data>");
    // The added edge repeats the pair that the file already gives as b to a, so it has to be
    // reported as the one duplicate.
    content.replace("</graph>", "<edge source=\"a\" target=\"b\"/></graph>");
    writeFile(dir.file(QStringLiteral("g.graphml")), content);
    dialogs.fileNames = {dir.file(QStringLiteral("g.graphml"))};
    dialogs.confirmations = {true};
    trigger(form, "Import1");

    QCOMPARE(dialogs.questions.size(), 1);
    QVERIFY2(dialogs.questions[0].contains(QStringLiteral(
                 "“g.graphml”中的 3 个质点、2 条边替换用户项目现有的 4 个质点、3 条边")),
             qPrintable(dialogs.questions[0]));
    // The form switches from the demonstration project, number 2, to the user project, number 1,
    // where the imported graph is.
    QCOMPARE(form.dprid(), QStringLiteral("1"));
    QVERIFY(form.drawing().findLine(QStringLiteral("P1P2")));
    QVERIFY(form.drawing().findItem(QStringLiteral("P3")));
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("导入 3 个质点、2 条边")) &&
                 dialogs.messages[0].contains(QStringLiteral("1 条重复的边")),
             qPrintable(dialogs.messages[0]));
    // The whole drawing is in sight, and stays so through a refresh.
    auto* view = form.findChild<QGraphicsView*>(QStringLiteral("ScrollBox1"));
    const auto whole = [view] {
        // The scene's rectangle is turned into window pixels and must lie within the viewport. One
        // pixel on each side is allowed for rounding.
        const QRect shown = view->mapFromScene(view->sceneRect()).boundingRect();
        return view->viewport()->rect().adjusted(-1, -1, 1, 1).contains(shown);
    };
    // Without this the check for the whole drawing could pass on a scene that is still small or
    // empty.
    QVERIFY(view->sceneRect().width() > 3000);
    QVERIFY(whole());
    form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    QVERIFY(whole());
    // A picture shows the circles, which the fitted view is too far out to paint.
    dialogs.fileNames = {dir.file(QStringLiteral("fitted.png"))};
    trigger(form, "ExportPicture1");
    const QImage picture(dir.file(QStringLiteral("fitted.png")));
    const QPoint origin = pictureOrigin(form);
    // The upper right of P2's circle at (3000, 20), clear of its line and its label.
    int dark = 0;
    // Looks at a patch of three by four pixels and counts the dark ones, since smoothing may leave
    // the circle's outline on only some of them.
    for (int x = 3002; x < 3005; ++x)
        for (int y = 15; y < 19; ++y)
            dark += qGray(picture.pixel(QPoint(x, y) - origin)) < 160;
    QVERIFY(dark > 0);
    // The picture was drawn at full size, while the view stays far reduced: exporting must not
    // reset the fit.
    QVERIFY(form.findChild<QGraphicsView*>(QStringLiteral("ScrollBox1"))->transform().m11() < 0.3);
    // The controls keep their places below the menu bar.
    auto* menu = form.findChild<QMenuBar*>(QStringLiteral("MainMenu1"));
    // Fitting the drawing changes the view's scale, not the form's layout, so the button sits at
    // its usual height plus that of the menu bar.
    QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("Button11"))->mapTo(&form, QPoint()).y(),
             364 + menu->height());
}

void TestIo::importDeclinedChangesNothing() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    const ProjectRows before = readProject(form.ADOConnection1, ProjectId::User);
    writeFile(dir.file(QStringLiteral("g.graphml")), networkxFile);
    writeFile(dir.file(QStringLiteral("bad.csv")), "code,x,y\na,1\n");
    dialogs.fileNames = {dir.file(QStringLiteral("g.graphml")),
                         dir.file(QStringLiteral("bad.csv"))};
    // One answer is enough for two imports, because the faulty file fails before anything is
    // asked.
    dialogs.confirmations = {false};
    trigger(form, "Import1");
    trigger(form, "Import1");
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(dialogs.messages.size(), 1); // the bad file's
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("“bad.csv”，第 2 行")),
             qPrintable(dialogs.messages[0]));
    compareProjects(readProject(form.ADOConnection1, ProjectId::User), before);
}

void TestIo::storeFilesAreRefused_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("file");
    QTest::newRow("import the store") << "Import1"
                                      << "lumbrel.mdb";
    QTest::newRow("import its shared memory") << "Import1"
                                              << "lumbrel.mdb-shm";
    // The same file under another spelling: comparing the texts of the two paths would not
    // recognise it.
    QTest::newRow("export over the store by another path") << "Export1"
                                                           << "sub/../lumbrel.mdb";
    QTest::newRow("picture over its log") << "ExportPicture1"
                                          << "lumbrel.mdb-wal";
}

// The store's own files are neither read as a graph nor written over: the first would drop the
// engine's locks on them, the second destroy the store.
void TestIo::storeFilesAreRefused() {
    SKIP_ON_SERVER(); // a server store has no files here
    QFETCH(QString, command);
    QFETCH(QString, file);
    TempWorkDir dir;
    // The folder must exist for the path through it and back to lead to the store.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    const ProjectRows before = readProject(form.ADOConnection1, ProjectId::User);
    dialogs.fileNames = {dir.file(file)};
    // The temporary byte array lives until the end of the statement, and trigger() has finished by
    // then, so the pointer stays valid.
    trigger(form, command.toLatin1().constData());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("正在使用的数据库文件")),
             qPrintable(dialogs.messages[0]));
    // The refusal comes before any question, such as whether to replace the existing project.
    QVERIFY(dialogs.questions.isEmpty());
    compareProjects(readProject(form.ADOConnection1, ProjectId::User), before);
}

// The project as GraphML and CSV, the searched drawing as PNG and SVG at its full size.
void TestIo::exportsThroughTheWindow() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    // Computed lengths, which redraws; the route runs from P1 to P3 along P1P3.
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->setChecked(true);
    form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
    QVERIFY2(dialogs.messages.last().contains(QStringLiteral("P1--P3")),
             qPrintable(dialogs.messages.join(QLatin1Char('|'))));
    // The search has left its own message. It is cleared so that the four counted below all come
    // from the exports.
    dialogs.messages.clear();

    // The names are handed out in order, one for each command. The same command writes GraphML and
    // then CSV, so the extension decides the format.
    dialogs.fileNames = {dir.file(QStringLiteral("out.graphml")),
                         dir.file(QStringLiteral("out.csv")), dir.file(QStringLiteral("route.png")),
                         dir.file(QStringLiteral("route.svg"))};
    trigger(form, "Export1");
    trigger(form, "Export1");
    trigger(form, "ExportPicture1");
    trigger(form, "ExportPicture1");
    QCOMPARE(dialogs.messages.size(), 4);
    // A CSV export writes two files, and the message has to name both, since the user chose only
    // one name.
    QVERIFY2(dialogs.messages[1].contains(QStringLiteral("“out.csv”和“out_edges.csv”")),
             qPrintable(dialogs.messages[1]));
    for (const char* name : {"out.graphml", "out.csv", "out_edges.csv"})
        QVERIFY(QFileInfo(dir.file(QString::fromLatin1(name))).size() > 0);

    const QImage picture(dir.file(QStringLiteral("route.png")));
    const QRectF drawn = form.drawing().drawnBounds();
    // The drawn area is rounded up to whole pixels, with the margin added on both sides.
    QCOMPARE(picture.size(), QSize(int(std::ceil(drawn.width())) + 2 * PictureMargin,
                                   int(std::ceil(drawn.height())) + 2 * PictureMargin));
    // The route's red line runs from P1 (60, 270) to P3 (-5, 0); its middle is red.
    const QPoint origin = pictureOrigin(form);
    // Halfway between (60, 270) and (-5, 0) is (27.5, 135). A second sample away from every line
    // and point must show the white background.
    QCOMPARE(picture.pixelColor(QPoint(27, 135) - origin), QColor(255, 0, 0));
    QCOMPARE(picture.pixelColor(QPoint(300, 250) - origin), QColor(Qt::white));
    QFile svg(dir.file(QStringLiteral("route.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.contains("#ff0000"));
    QVERIFY(text.contains(QStringLiteral("乙站").toUtf8()));
    // The square root of 65² + 270² is 277.7, cut to 277. smallProject carries 276 for this edge,
    // so the number in the picture comes from the points' places.
    QVERIFY(text.contains(">277</text>")); // P1P3's computed length, as text
}

// The picture shows the drawing, not the selection's mark over it, with the same margin on every
// side (the point left of the origin included).
void TestIo::pictureWithoutMarksEvenMargins() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    // Puts the mark on the drawing first; without a selection the test could not tell whether the
    // export leaves it out.
    form.view().select(QStringLiteral("P1"));
    QCOMPARE(form.view().selection(), QStringLiteral("P1"));
    dialogs.fileNames = {dir.file(QStringLiteral("p.png")), dir.file(QStringLiteral("p.svg"))};
    trigger(form, "ExportPicture1");
    trigger(form, "ExportPicture1");

    const QImage picture(dir.file(QStringLiteral("p.png")));
    QVERIFY(!picture.isNull());
    QRect ink;
    int marked = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            if (colour == Qt::white)
                continue;
            // Grows the rectangle of everything drawn by one pixel. It starts as a null rectangle,
            // which takes on the first pixel it is joined with.
            ink |= QRect(x, y, 1, 1);
            // The mark's orange, and its blends with white: red high, blue well below green.
            marked += colour.red() > 200 && colour.blue() + 40 < colour.green();
        }
    QCOMPARE(marked, 0);
    // White pixels between the ink and each side. right() and bottom() are the last pixels inside
    // the rectangle, hence the 1 taken off.
    const int margins[] = {ink.left(), ink.top(), picture.width() - 1 - ink.right(),
                           picture.height() - 1 - ink.bottom()};
    for (const int margin : margins) // a label's box stands a little beyond its letters
        QVERIFY2(margin >= PictureMargin && margin <= PictureMargin + 5,
                 qPrintable(QStringLiteral("margins %1 %2 %3 %4")
                                .arg(margins[0])
                                .arg(margins[1])
                                .arg(margins[2])
                                .arg(margins[3])));
    QFile svg(dir.file(QStringLiteral("p.svg")));
    QVERIFY(svg.open(QIODevice::ReadOnly));
    const QByteArray text = svg.readAll();
    QVERIFY(text.contains(QStringLiteral("甲站").toUtf8()));
    // The mark's orange as the SVG would spell it.
    QVERIFY(!text.contains("#ff8c00"));
}

namespace {

// A grid of 12 × 10 points 80 pixels apart, each joined to its right and lower neighbours by an
// edge with a long note: every export runs to kilobytes written in many pieces, and the CSV's
// edges file is several times the size of its points file.
ProjectRows manyPieces() {
    constexpr int Columns = 12;
    constexpr int Rows = 10;
    ProjectRows rows;
    // The remainder gives the column and the quotient the row, so i and i + 1 are neighbours
    // except at the end of a row.
    for (int i = 0; i < Columns * Rows; ++i)
        rows.points.push_back({pointCode(i + 1), QStringLiteral("站%1").arg(i + 1), QString(),
                               40 + 80 * (i % Columns), 40 + 80 * (i / Columns), i == 0,
                               i == Columns * Rows - 1});
    // The note takes the number of edges there are before this one is added, so each note is
    // different.
    const auto road = [&rows](int a, int b) {
        rows.edges.push_back({a,
                              b,
                              80,
                              80,
                              QStringLiteral("沿河大道第%1段，双向四车道，限速每小时六十公里")
                                  .arg(rows.edges.size()),
                              {}});
    };
    // Points in the last column get no right neighbour and those in the last row no lower one: 110
    // edges across and 108 down, 218 for 120 points. With their notes they make the CSV's edges
    // file by far the larger one.
    for (int i = 0; i < Columns * Rows; ++i) {
        if (i % Columns + 1 < Columns)
            road(i, i + 1);
        if (i + Columns < Columns * Rows)
            road(i, i + Columns);
    }
    return rows;
}

// Where a write is cut short: files may grow to a fixed number of bytes, or to a share of the
// whole file's size (of the CSV's edges file's: past the points file's whole size).
struct Cut {
    qint64 bytes = -1; // a fixed limit, when not negative
    // A share of the size less one byte, so 1 means that exactly one byte does not fit.
    double share = 0;
    // Lets the points file through whole and measures the share over the part of the edges file
    // that lies beyond that size.
    bool inEdges = false;
};

} // namespace
// Needed for a Cut to travel through the table's columns and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(Cut)

// Writes that fail part-way (files limited in size, as on a full disk: at the start, in the
// middle, near the end of the write, for a CSV also only in its edges file) or cannot begin (the
// CSV's edges file's name taken by a folder): the user is told that nothing was saved, and why,
// never that it was; the files there before are kept, no piece of the new one is left.
void TestIo::failedWriteLeavesNoFile_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("edgesFolder"); // else the file size is limited
    QTest::addColumn<Cut>("cut");
    QTest::addColumn<QString>("message");
    for (const char* name : {"out.png", "out.svg", "out.graphml", "out.csv", "out.geojson"}) {
        // Of the five names only those of the PNG and the SVG end in g; they fail with the picture
        // export's message, the others with the file export's.
        const QString heading = QByteArray(name).endsWith("g") ? QStringLiteral("无法保存图片")
                                                               : QStringLiteral("无法写入文件");
        QTest::addRow("%s, 64 bytes", name)
            << QString::fromLatin1(name) << false << Cut{64} << heading;
        // Not even the first byte can be written, so the failure comes at once and not after some
        // success.
        QTest::addRow("%s, no room at all", name)
            << QString::fromLatin1(name) << false << Cut{0} << heading;
        QTest::addRow("%s, cut in the middle", name)
            << QString::fromLatin1(name) << false << Cut{-1, 0.5} << heading;
        QTest::addRow("%s, cut near the end", name)
            << QString::fromLatin1(name) << false << Cut{-1, 0.97} << heading;
        // The last byte alone is missing. A writer that checks its writes but not the final flush
        // would call this a success.
        QTest::addRow("%s, one byte short", name)
            << QString::fromLatin1(name) << false << Cut{-1, 1} << heading;
    }
    // A share of 0 beyond the points file gives a limit of exactly that file's size: it fits to
    // the last byte, and the edges file is cut there.
    QTest::newRow("CSV, only the edges file cut at its start")
        << "out.csv" << false << Cut{-1, 0, true} << "无法写入文件";
    QTest::newRow("CSV, only the edges file cut in the middle")
        << "out.csv" << false << Cut{-1, 0.5, true} << "无法写入文件";
    QTest::newRow("CSV, only the edges file one byte short")
        << "out.csv" << false << Cut{-1, 1, true} << "无法写入文件";
    // The cut is not used here, as no limit is set when a folder stands in the way.
    QTest::newRow("CSV, edges file not writable") << "out.csv" << true << Cut{} << "无法写入文件";
}

void TestIo::failedWriteLeavesNoFile() {
    QFETCH(QString, fileName);
    QFETCH(bool, edgesFolder);
    QFETCH(Cut, cut);
    QFETCH(QString, message);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, manyPieces()));
    form.findChild<QPushButton*>(QStringLiteral("Button3"))->click();
    const bool picture =
        fileName.endsWith(QLatin1String("png")) || fileName.endsWith(QLatin1String("svg"));
    const bool csv = fileName.endsWith(QLatin1String("csv"));
    const char* command = picture ? "ExportPicture1" : "Export1";
    const QString target = dir.file(fileName);
    const QString edges = dir.file(QStringLiteral("out_edges.csv"));

    // The whole files first, elsewhere, for their sizes.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("whole")));
    // Written into a folder of its own, so that nothing of this first run lies where the failing
    // run is checked.
    dialogs.fileNames = {dir.file(QStringLiteral("whole/") + fileName)};
    trigger(form, command);
    QCOMPARE(dialogs.messages.size(), 1);
    dialogs.messages.clear();
    const qint64 size = QFileInfo(dir.file(QStringLiteral("whole/") + fileName)).size();
    // 0 for the formats without an edges file. It is used only when the cut lies in that file.
    const qint64 edgesSize = QFileInfo(dir.file(QStringLiteral("whole/out_edges.csv"))).size();
    QVERIFY(size > 0);
    // The row makes sense only if a limit can let the points file pass and still stop the edges
    // file well before its end.
    if (cut.inEdges)
        QVERIFY2(edgesSize > 2 * size, "the edges file is to be cut past the points file's size");
    qint64 limit = cut.bytes;
    // With a points file of 10000 bytes and an edges file of 40000, half the way into the latter
    // is 10000 + 29999 × 0.5, cut to 24999. For a single file of 10000 bytes a share of 0.97 gives
    // 9699.
    if (limit < 0)
        limit = cut.inEdges ? size + qint64((edgesSize - 1 - size) * cut.share)
                            : qint64((size - 1) * cut.share);

    const QByteArray old = "the file before";
    if (edgesFolder) {
        // A folder with the edges file's name cannot be opened or replaced as a file. No old files
        // are laid down in this case, so afterwards the points file must not exist either.
        QVERIFY(QDir().mkdir(edges));
    } else {
        writeFile(target, old);
        if (csv)
            writeFile(edges, old + " (edges)");
    }
    dialogs.fileNames = {target};
    {
        // Files may grow to `limit` bytes; a write beyond fails as on a full disk.
        struct rlimit before {};
        QVERIFY(getrlimit(RLIMIT_FSIZE, &before) == 0);
        // The guards put things back also when a check returns early from the test. Later tests in
        // the same process would otherwise run under the limit.
        const auto restore = qScopeGuard([&] { setrlimit(RLIMIT_FSIZE, &before); });
        // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it
        // lets the write fail with an error that the export can report.
        const auto signal = std::signal(SIGXFSZ, SIG_IGN);
        const auto restoreSignal = qScopeGuard([&] { std::signal(SIGXFSZ, signal); });
        if (!edgesFolder) {
            // Only the soft limit is lowered. The hard one stays, so the process may raise the
            // limit again without special rights.
            struct rlimit small = before;
            small.rlim_cur = rlim_t(limit);
            QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        }
        // The limit holds for every file this process writes, so nothing but the export runs under
        // it. The results are checked after the block.
        trigger(form, command);
    }
    QCOMPARE(dialogs.messages.size(), 1);
    const QString shown = dialogs.messages[0];
    // The message names the file that could not be written: the edges file when only that one
    // failed, otherwise the file chosen by the user.
    QVERIFY2(
        shown.contains(message) &&
            shown.contains(edgesFolder || cut.inEdges ? QStringLiteral("out_edges.csv") : fileName),
        qPrintable(shown));
    if (!edgesFolder)
        QVERIFY2(shown.contains(QStringLiteral("磁盘已满")), qPrintable(shown));
    // Neither wording of a successful export may appear, not even beside the error.
    for (const QString& success : {QStringLiteral("已保存为"), QStringLiteral("已将")})
        QVERIFY2(!shown.contains(success), qPrintable(shown));
    if (edgesFolder) {
        // The points file by itself could have been written. It must not stay behind without its
        // edges.
        QVERIFY(!QFileInfo::exists(target));
    } else {
        QFile kept(target);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The old file has to be intact byte for byte, which rules out writing into it directly.
        // For a CSV this holds for both files, also when only the second one failed.
        QCOMPARE(kept.readAll(), old);
        if (csv) {
            QFile keptEdges(edges);
            QVERIFY(keptEdges.open(QIODevice::ReadOnly));
            QCOMPARE(keptEdges.readAll(), old + " (edges)");
        }
    }
    // Nothing else is left behind: no temporary file of the writes.
    QStringList left = QDir(dir.path()).entryList(QDir::Files);
    left.removeAll(QStringLiteral("lumbrel.mdb"));
    left.removeAll(fileName);
    left.removeAll(QStringLiteral("out_edges.csv"));
    // Only names that contain "out" are looked at, since the store may have files of its own
    // beside it.
    QVERIFY2(left.filter(QStringLiteral("out")).isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
}

// The same two points and their road as different spreadsheets save them: separator, encoding,
// headings, decimal commas and the empty rows written at the end.
void TestIo::spreadsheetCsv_data() {
    QTest::addColumn<QByteArray>("points");
    QTest::addColumn<QByteArray>("edges");
    QTest::addColumn<QString>("encoding"); // named in the remarks, when not UTF-8
    // In a semicolon file the comma is the decimal sign, so 10,5 is one number. The edges name
    // their ends by the points' names here and by their codes in the other two rows. An edge whose
    // column says that there is none is passed over, as are the rows made of separators alone.
    QTest::newRow("semicolon, GBK, the editors' headings")
        << QByteArray(
               "\xD6\xCA\xB5\xE3\xB4\xFA\xBA\xC5;\xD6\xCA\xB5\xE3\xC3\xFB\xB3\xC6;X\xBA\xE1"
               "\xD7\xF8\xB1\xEA;Y\xD7\xDD\xD7\xF8\xB1\xEA;\xB1\xB8\xD7\xA2;\xCA\xC7\xB7\xF1"
               "\xC6\xF0\xB5\xE3\r\n" // 质点代号;质点名称;X横坐标;Y纵坐标;备注;是否起点
               "A1;\xB1\xB1\xD5\xBE;10,5;20;\xB3\xF6\xBF\xDA;\xCA\xC7\r\n" // A1;北站;10,5;20;出口;是
               "A2;\xC4\xCF\xD5\xBE;30;140,4;;\xB7\xF1\r\n" // A2;南站;30;140,4;;否
               ";;;;;\r\n\r\n")
        << QByteArray(
               "\xD6\xCA\xB5\xE3"
               "1;\xD6\xCA\xB5\xE3"
               "2;\xCA\xC7\xB7\xF1\xD3\xD0\xB1\xDF;"
               "\xB1\xDF\xB3\xA4;\xB1\xB8\xD7\xA2\r\n" // 质点1;质点2;是否有边;边长;备注
               "\xB1\xB1\xD5\xBE;\xC4\xCF\xD5\xBE;\xCA\xC7;12,6;\xD6\xF7\xC2\xB7\r\n" // 北站;南站;是;12,6;主路
               "\xC4\xCF\xD5\xBE;\xB1\xB1\xD5\xBE;\xB7\xF1;;\r\n" // 南站;北站;否;; (no road)
               ";;;;\r\n")
        << "GB18030";
    // Tabs as separators and points as decimal signs. The headings differ from those above, and
    // the edges file has no column that says whether there is an edge.
    QTest::newRow("tab, UTF-8 with byte-order mark, the pickers' headings")
        << QByteArray("\xEF\xBB\xBF质点代号\t质点名称\t横坐标\t纵坐标\t备注\t是否起点\n"
                      "A1\t北站\t10.5\t20\t出口\t是\nA2\t南站\t30\t140.4\t\t否\n\t\t\t\t\t\n")
        << QByteArray("\xEF\xBB\xBF质点1\t质点2\t边长\t备注\nA1\tA2\t12.6\t主路\n\t\t\t\n") << "";
    // A quoted number is still a number, and true and false serve where the other files have 是 and
    // 否.
    QTest::newRow("comma, UTF-8, English headings")
        << QByteArray("Pcode,Pname,Px,Py,memo,isbegin\nA1,北站,\"10.5\",20,出口,true\n"
                      "A2,南站,30,140.4,,false\n,,,,,\n,,,,,\n")
        << QByteArray("first,second,length,note\nA1,A2,12.6,主路\n,,,\n") << "";
}

void TestIo::spreadsheetCsv() {
    QFETCH(QByteArray, points);
    QFETCH(QByteArray, edges);
    QFETCH(QString, encoding);
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("sheet.csv")), points);
    writeFile(f.dir.file(QStringLiteral("sheet_edges.csv")), edges);
    ImportedGraph graph;
    try {
        graph = f.import(QStringLiteral("sheet.csv"));
    } catch (const ImportError& error) {
        QFAIL(qPrintable(error.message()));
    } catch (const std::exception& unexpected) {
        QFAIL(unexpected.what());
    }
    // The edge marked as absent repeats the pair in the other direction, yet it must not count as
    // a duplicate.
    QCOMPARE(graph.duplicatePairs, 0);
    const QString remarks = importRemarks(graph);
    // The encoding is mentioned only when it was not UTF-8; a plain file gives no remark at all.
    QVERIFY2(encoding.isEmpty() ? remarks.isEmpty() : remarks.contains(encoding),
             qPrintable(remarks));
    ProjectRows expected;
    // 10.5 becomes 11 and 140.4 becomes 140. The codes A1 and A2 serve to read the edges; the
    // stored points are numbered P1 and P2. The y values span 120 units, so the places are not
    // stretched.
    expected.points = {
        {QStringLiteral("P1"), QStringLiteral("北站"), QStringLiteral("出口"), 11, 20, true, false},
        {QStringLiteral("P2"), QStringLiteral("南站"), QString(), 30, 140, false, false}};
    // 12.6 is stored as 13. From (11, 20) to (30, 140) it is 121.5, cut to 121.
    expected.edges = {{0, 1, 13, 121, QStringLiteral("主路"), {}}};
    compareProjects(f.user(), expected);

    // What was read comes back the same through an export.
    exportProject(f.db, ProjectId::User, f.dir.file(QStringLiteral("again.csv")));
    // The exported file uses the program's own headings, separator and encoding, so this also
    // checks that the reader accepts what the writer makes.
    f.import(QStringLiteral("again.csv"));
    compareProjects(f.user(), expected);
}

// Names and notes that a spreadsheet would take for formulas are written so that it shows them
// as text, and read back as they were.
void TestIo::csvFormulasStayText() {
    Fixture f;
    ProjectRows rows = smallProject();
    const QStringList names = {QStringLiteral("=HYPERLINK(\"x\")"), QStringLiteral("+86 站"),
                               QStringLiteral("-1"), QStringLiteral("@home")};
    // The four signs that start a formula, one for each point: =, +, - and @.
    for (size_t i = 0; i < rows.points.size(); ++i)
        rows.points[i].name = names.at(static_cast<qsizetype>(i));
    // A tab, and a carriage return further down, may also lead a spreadsheet to a formula behind
    // them.
    rows.points[0].memo = QStringLiteral("\t=1+1");
    // Already starts as an escaped formula would. Taking off an apostrophe on reading without
    // having added one on writing would lose what the user typed.
    rows.points[1].memo = QStringLiteral("'=kept as typed");
    // An apostrophe with no formula behind it is ordinary text and must come back whole.
    rows.points[2].memo = QStringLiteral("'s-Hertogenbosch");
    rows.points[3].memo = QStringLiteral("\r=2");
    rows.edges[0].memo = QStringLiteral("=A1");
    QVERIFY(replaceProject(f.db, ProjectId::User, rows));
    // What the store gives back is taken as the measure, not the rows handed in, so a change made
    // by storing is not blamed on the CSV.
    const ProjectRows stored = f.user();
    exportProject(f.db, ProjectId::User, f.dir.file(QStringLiteral("f.csv")));
    // The name and note columns of the points file, the note column of the edges file.
    const std::pair<const char*, QList<int>> files[] = {{"f.csv", {1, 4}}, {"f_edges.csv", {4}}};
    for (const auto& [name, columns] : files) {
        QFile file(f.dir.file(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Parsed rather than searched as text, so that quotes are gone and the first character is
        // the one a spreadsheet would judge by.
        const auto records = parseCsv(QString::fromUtf8(file.readAll()), file.fileName());
        // Record 0 holds the headings.
        for (size_t r = 1; r < records.size(); ++r)
            for (int c : columns) {
                const QString field = records[r].fields.at(c);
                QVERIFY2(field.isEmpty() || !QStringLiteral("=+-@\t\r").contains(field.front()),
                         qPrintable(field));
            }
    }
    QVERIFY(replaceProject(f.db, ProjectId::User, smallProject()));
    f.import(QStringLiteral("f.csv"));
    compareProjects(f.user(), stored);
}

void TestIo::roadBendsKeptOrSplit_data() {
    QTest::addColumn<QByteArray>("way");
    QTest::addColumn<bool>("split");
    QTest::addColumn<QList<QPoint>>("places");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<QList<QPoint>>("bends");
    // East, north, east again, a thousandth of a degree (111 m) each way on the equator: 334 m.
    const QByteArray forwards = "[0, 0], [0.001, 0], [0.001, 0.001], [0.002, 0.001]";
    // A thousandth of a degree is 111.2 m here, and three of them make 333.6, rounded to 334. The
    // bends run from the edge's first point to its second.
    QTest::newRow("kept") << forwards << false << QList<QPoint>{{0, 111}, {222, 0}}
                          << QList<int>{334} << QList<QPoint>{{111, 111}, {111, 0}};
    // The points come in the order the road gives them, so the first is now the eastern end, and
    // the bends turn round with it.
    QTest::newRow("kept, road given backwards")
        << QByteArray("[0.002, 0.001], [0.001, 0.001], [0.001, 0], [0, 0]") << false
        << QList<QPoint>{{222, 0}, {0, 111}} << QList<int>{334}
        << QList<QPoint>{{111, 0}, {111, 111}};
    // Three pieces of 111 px share 334 m: 111.3 each, rounded so that they add up.
    QTest::newRow("split") << forwards << true
                           << QList<QPoint>{{0, 111}, {222, 0}, {111, 111}, {111, 0}}
                           << QList<int>{111, 112, 111} << QList<QPoint>{};
    // A last bend a centimetre short of the end lands on its pixel: no point of its own, no
    // piece of no length.
    QTest::newRow("split, last bend on the end")
        << QByteArray("[0, 0], [0.001, 0], [0.001, 0.001], [0.002, 0.0009999], [0.002, 0.001]")
        << true << QList<QPoint>{{0, 111}, {222, 0}, {111, 111}, {111, 0}}
        << QList<int>{111, 112, 111} << QList<QPoint>{};
}

// A road's vertices between its junctions are kept as the bends of its edge, or, when the user
// ticks the option, each becomes a point with the road split there.
void TestIo::roadBendsKeptOrSplit() {
    QFETCH(QByteArray, way);
    QFETCH(bool, split);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    writeFile(dir.file(QStringLiteral("road.geojson")),
              R"({"type": "Feature", "properties": {"name": "弯路"},
                  "geometry": {"type": "LineString", "coordinates": [)" +
                  way + "]}}");
    dialogs.fileNames = {dir.file(QStringLiteral("road.geojson"))};
    // The answer to the tick box in the confirmation: whether each bend becomes a point.
    dialogs.optionAnswers = {split};
    trigger(form, "Import1");
    QCOMPARE(dialogs.tickOptions, QStringList{QStringLiteral("每个折点都作为质点")});
    // value() gives an empty text when nothing was asked, so the check below fails with a message
    // where an index would stop the program.
    const QString question = dialogs.questions.value(0);
    // Both outcomes are counted in the question before the user decides: two points and an edge,
    // or four points and three.
    QVERIFY2(question.contains(QStringLiteral("2 个质点、1 条边")) &&
                 question.contains(QStringLiteral("4 个质点、3 条边")),
             qPrintable(question));

    const ProjectRows rows = readProject(form.ADOConnection1, ProjectId::User);
    QList<QPoint> places;
    for (const PointRow& point : rows.points)
        places << QPoint(point.x, point.y);
    QTEST(places, "places");
    QList<int> lengths;
    QList<QPoint> bends;
    for (const EdgeRow& edge : rows.edges) {
        lengths << edge.length.toInt();
        bends << QList<QPoint>(edge.bends.begin(), edge.bends.end());
        // After a split each piece keeps the street's name.
        QCOMPARE(edge.memo, QStringLiteral("弯路"));
    }
    // The split lengths follow from the running total: 111.3, 222.7 and 334 round to 111, 223 and
    // 334, whose differences are 111, 112 and 111. Rounding each piece by itself would give 333.
    QTEST(lengths, "lengths");
    QTEST(bends, "bends");
    QVERIFY2(dialogs.messages.value(0).contains(
                 QStringLiteral("导入 %1 个质点、%2 条边").arg(places.size()).arg(lengths.size())),
             qPrintable(dialogs.messages.value(0)));
}

namespace {

// Streets around a crossing, in OSM XML: 中山路 (1 2 3) crossing 解放路 (4 2 5) at node 2, 人民路
// one way from 北门 (node 5, named) bent through 8 and 9 to 3, a motorway known by its ref only
// (3 12), a road under construction (14 1), a private service road (4 13), and a footway from 1
// bent through 6 to 4.
const QByteArray osmFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<osm version="0.6" generator="test">
  <node id="1" lat="39.9000" lon="116.4000"/>
  <node id="2" lat="39.9000" lon="116.4010"/>
  <node id="3" lat="39.9000" lon="116.4020"/>
  <node id="4" lat="39.8990" lon="116.4010"/>
  <node id="5" lat="39.9010" lon="116.4010"><tag k="name" v="北门"/></node>
  <node id="6" lat="39.8993" lon="116.4003"/>
  <node id="8" lat="39.9013" lon="116.4013"/>
  <node id="9" lat="39.9008" lon="116.4018"/>
  <node id="12" lat="39.9000" lon="116.4040"/>
  <node id="13" lat="39.8980" lon="116.4010"/>
  <node id="14" lat="39.9000" lon="116.3990"/>
  <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/>
    <tag k="highway" v="residential"/><tag k="name" v="中山路"/></way>
  <way id="11"><nd ref="4"/><nd ref="2"/><nd ref="5"/>
    <tag k="highway" v="residential"/><tag k="name" v="解放路"/></way>
  <way id="13"><nd ref="5"/><nd ref="8"/><nd ref="9"/><nd ref="3"/>
    <tag k="highway" v="tertiary"/><tag k="name" v="人民路"/><tag k="oneway" v="yes"/></way>
  <way id="14"><nd ref="3"/><nd ref="12"/><tag k="highway" v="motorway"/><tag k="ref" v="G2"/></way>
  <way id="15"><nd ref="14"/><nd ref="1"/><tag k="highway" v="construction"/></way>
  <way id="16"><nd ref="4"/><nd ref="13"/>
    <tag k="highway" v="service"/><tag k="access" v="private"/></way>
  <way id="17"><nd ref="1"/><nd ref="6"/><nd ref="4"/><tag k="highway" v="footway"/></way>
</osm>)";

// The nodes of osmFile: longitude, latitude.
QHash<qint64, QPointF> osmNodes() {
    // Nodes 13 and 14 are left out, because only the private service road and the road under
    // construction reach them. overpassFile adds them, as it has to write every way.
    return {{1, {116.4, 39.9}},       {2, {116.401, 39.9}},     {3, {116.402, 39.9}},
            {4, {116.401, 39.899}},   {5, {116.401, 39.901}},   {6, {116.4003, 39.8993}},
            {8, {116.4013, 39.9013}}, {9, {116.4018, 39.9008}}, {12, {116.404, 39.9}}};
}

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Metres between two places on a sphere of the radius libosmium takes.
double haversine(QPointF a, QPointF b) {
    // Belongs to the lengths. The places on the canvas are worked out in openStreetMap with a
    // slightly different radius, so the two constants are not to be merged.
    constexpr double Radius = 6372797.560856;
    // x is the longitude and y the latitude. The cosines shorten differences in longitude towards
    // the poles.
    const double h = std::pow(std::sin(radians(b.y() - a.y()) / 2), 2) +
                     std::cos(radians(a.y())) * std::cos(radians(b.y())) *
                         std::pow(std::sin(radians(b.x() - a.x()) / 2), 2);
    return 2 * Radius * std::asin(std::sqrt(h));
}

// "a b c|d e" as lists of numbers.
QList<QList<qint64>> nodePaths(const char* joined) {
    QList<QList<qint64>> paths;
    for (const QString& path : texts(joined)) {
        QList<qint64> ids;
        for (const QString& id : path.split(QLatin1Char(' ')))
            ids << id.toLongLong();
        paths << ids;
    }
    return paths;
}

void writeOsmPbf(const QString& xmlName, const QString& pbfName) {
    // The format of the source is told by its file name, so the XML has to be written under a name
    // ending in .osm.
    osmium::io::Reader reader(osmium::io::File(QFile::encodeName(xmlName).toStdString()));
    // The format is named outright, so the result is PBF whatever the file is called.
    // formatsKnownByContent needs that for names such as roads.csv.
    osmium::io::Writer writer(osmium::io::File(QFile::encodeName(pbfName).toStdString(), "pbf"));
    // A buffer that tests false marks the end of the input.
    while (osmium::memory::Buffer buffer = reader.read())
        writer(std::move(buffer));
    // Closing by hand finishes the file and lets an error come out as an exception, which a
    // destructor would have to swallow. The file is complete when the function returns.
    writer.close();
    reader.close();
}

// osmFile as the query service writes it. `out center`: a <center> and a <bounds> in every way,
// and a relation with its own. `out geom`: no nodes but the named one, the coordinates on every
// way's <nd>, a <bounds> in every way, and a relation whose member holds its way's <nd>s.
QByteArray overpassFile(bool geometry) {
    QString text = QString::fromUtf8(osmFile);
    const QString bounds =
        QStringLiteral("<bounds minlat=\"39.898\" minlon=\"116.399\" maxlat=\"39.9013\" "
                       "maxlon=\"116.404\"/>");
    const QString center = QStringLiteral("<center lat=\"39.9\" lon=\"116.401\"/>");
    // Puts the extra elements directly behind the opening tag of each way, ahead of its nodes.
    text.replace(QRegularExpression(QStringLiteral("(<way id=\"\\d+\">)")),
                 QStringLiteral("\\1\n    ") + (geometry ? bounds : center + bounds));
    QString relation =
        QStringLiteral("<relation id=\"30\">%1<member type=\"way\" ref=\"10\" role=\"\">%2"
                       "</member><tag k=\"type\" v=\"route\"/></relation>\n</osm>");
    if (geometry) {
        // Every way gets coordinates on its nodes, also those no use keeps, so the two nodes
        // missing from osmNodes are added.
        QHash<qint64, QPointF> nodes = osmNodes();
        nodes.insert(13, {116.401, 39.898});
        nodes.insert(14, {116.399, 39.9});
        // Only nodes closed within their own tag are removed. Node 5 holds a name and so has a
        // separate end tag: the pattern stops at its first > and leaves it, as the service leaves
        // named nodes.
        text.remove(QRegularExpression(QStringLiteral("  <node id=\"\\d+\" [^>]*/>\n")));
        // A node shared by several ways is written out in each of them. Seven decimals are the
        // precision of OpenStreetMap's coordinates.
        for (auto at = nodes.cbegin(); at != nodes.cend(); ++at)
            text.replace(QStringLiteral("<nd ref=\"%1\"/>").arg(at.key()),
                         QStringLiteral("<nd ref=\"%1\" lat=\"%2\" lon=\"%3\"/>")
                             .arg(at.key())
                             .arg(at.value().y(), 0, 'f', 7)
                             .arg(at.value().x(), 0, 'f', 7));
        relation = relation.arg(bounds, QStringLiteral("<nd lat=\"39.9\" lon=\"116.4\"/>"
                                                       "<nd lat=\"39.9\" lon=\"116.402\"/>"));
    } else {
        relation = relation.arg(center, QString());
    }
    // The relation's text ends with the closing tag it replaces, so the file stays complete.
    text.replace(QStringLiteral("</osm>"), relation);
    return text.toUtf8();
}

} // namespace

void TestIo::openStreetMap_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("use");
    QTest::addColumn<QStringList>("pointNames");
    QTest::addColumn<QList<QList<qint64>>>("edges"); // node paths, first point to second
    QTest::addColumn<int>("directed");
    QTest::addColumn<QList<qint64>>("route"); // the shortest from the south end of 解放路 to 1
    const int driving = int(RoadUse::Driving);
    // A junction is named by the streets that meet there, joined by slashes, and a dead end by its
    // one street; the motorway without a name gives its ref. Node 5 has a name of its own, which
    // wins over its streets.
    const QStringList drivingNames = texts("中山路|中山路/解放路|中山路/人民路/G2|解放路|北门|G2");
    // 人民路 one way from 5 to 3, the motorway from 3 to 12.
    const auto drivingEdges = nodePaths("1 2|2 3|2 4|2 5|5 8 9 3|3 12");
    QTest::newRow("驾车") << "m.osm" << driving << drivingNames << drivingEdges << 2
                          << QList<qint64>{4, 2, 1};
    QTest::newRow("驾车, PBF") << "m.osm.pbf" << driving << drivingNames << drivingEdges << 2
                               << QList<qint64>{4, 2, 1};
    // The query service's output, known by its content whatever its name.
    QTest::newRow("驾车, out center")
        << "center.xml" << driving << drivingNames << drivingEdges << 2 << QList<qint64>{4, 2, 1};
    QTest::newRow("驾车, out geom")
        << "geom.osm" << driving << drivingNames << drivingEdges << 2 << QList<qint64>{4, 2, 1};
    // 人民路 is two-way for walkers and so runs from the smaller index to the larger: junction 3 was
    // reached before 5, and the path reads 3 9 8 5. For driving it keeps the direction of travel,
    // 5 8 9 3.
    QTest::newRow("步行, out geom")
        << "geom.osm" << int(RoadUse::Walking)
        << texts("中山路|中山路/解放路|中山路/人民路|解放路|北门")
        << nodePaths("1 2|2 3|2 4|2 5|3 9 8 5|1 6 4") << 0 << QList<qint64>{4, 1};
    // The footway makes 4 to 1 about 150 m, against 196 m by way of the crossing, so the route has
    // no junction between its ends.
    QTest::newRow("步行") << "m.osm" << int(RoadUse::Walking)
                          << texts("中山路|中山路/解放路|中山路/人民路|解放路|北门")
                          << nodePaths("1 2|2 3|2 4|2 5|3 9 8 5|1 6 4") << 0 << QList<qint64>{4, 1};
    QTest::newRow("全部") << "m.osm" << int(RoadUse::All)
                          << texts("中山路|中山路/解放路|中山路/人民路/G2|解放路|北门|G2")
                          << nodePaths("1 2|2 3|2 4|2 5|3 9 8 5|3 12|1 6 4") << 0
                          << QList<qint64>{4, 1};
}

// Junctions named by their streets (or their own name), lengths along the way in metres, bends,
// the roads a use keeps, and a route over the stored project.
void TestIo::openStreetMap() {
    QFETCH(QString, fileName);
    QFETCH(int, use);
    QFETCH(QStringList, pointNames);
    QFETCH(QList<QList<qint64>>, edges);
    QFETCH(int, directed);
    QFETCH(QList<qint64>, route);
    Fixture f;
    // Always written, as it is also the source from which the PBF file is made.
    writeFile(f.dir.file(QStringLiteral("m.osm")), osmFile);
    if (fileName.startsWith(QLatin1String("center")) || fileName.startsWith(QLatin1String("geom")))
        writeFile(f.dir.file(fileName), overpassFile(fileName.startsWith(QLatin1String("geom"))));
    else if (fileName != QLatin1String("m.osm"))
        writeOsmPbf(f.dir.file(QStringLiteral("m.osm")), f.dir.file(fileName));
    // Declared outside the block, so that the checks after it can use the graph while the
    // refusal's message is still shown.
    std::optional<ImportedGraph> graph;
    try {
        graph = readGraphFile(f.dir.file(fileName), {}, static_cast<RoadUse>(use));
    } catch (const ImportError& error) {
        QFAIL(qPrintable(error.message()));
    }
    QVERIFY(graph);
    QVERIFY(storeImported(f.db, *graph));
    const ProjectRows rows = f.user();

    // The canvas: a pixel a metre about the middle latitude, north-west corner at the origin.
    const QHash<qint64, QPointF> nodes = osmNodes();
    // The extent is taken from the roads expected for this use alone. A node on a road left out,
    // such as 14 in the far west, must not shift the origin.
    double west = 180, south = 90, north = -90;
    for (const auto& path : edges)
        for (const qint64 id : path) {
            west = std::min(west, nodes[id].x());
            south = std::min(south, nodes[id].y());
            north = std::max(north, nodes[id].y());
        }
    const auto pixel = [&](qint64 id) {
        constexpr double Radius = 6371008.8;
        const QPointF p = nodes[id];
        // Degrees east of the western edge, shortened by the cosine of the middle latitude. The
        // second coordinate is counted down from the north, as y grows downwards on the canvas.
        return QPoint(int(std::lround(Radius * std::cos(radians((north + south) / 2)) *
                                      radians(p.x() - west))),
                      int(std::lround(Radius * radians(north - p.y()))));
    };

    QCOMPARE(names(rows), pointNames);
    QHash<QString, int> pointOfNode;
    for (int i = 0; i < int(rows.points.size()); ++i) {
        const PointRow& point = rows.points[size_t(i)];
        QVERIFY2(point.memo.startsWith(QStringLiteral("OSM 节点 ")), qPrintable(point.memo));
        // The note reads "OSM 节点 5", and what follows its second space is the node's number. The
        // test finds a point's place and the ends of edges by it.
        const qint64 id = point.memo.section(QLatin1Char(' '), 2).toLongLong();
        QCOMPARE(QPoint(point.x, point.y), pixel(id));
        pointOfNode.insert(QString::number(id), i);
    }
    QCOMPARE(rows.edges.size(), size_t(edges.size()));
    for (size_t i = 0; i < rows.edges.size(); ++i) {
        const EdgeRow& edge = rows.edges[i];
        const QList<qint64>& path = edges[qsizetype(i)];
        QCOMPARE(edge.first, pointOfNode.value(QString::number(path.front())));
        QCOMPARE(edge.second, pointOfNode.value(QString::number(path.back())));
        double metres = 0;
        for (qsizetype k = 1; k < path.size(); ++k)
            metres += haversine(nodes[path[k - 1]], nodes[path[k]]);
        // The pieces are added up first and rounded once. Rounding each piece could be a metre off
        // for a bent road.
        QCOMPARE(edge.length, QVariant(int(std::lround(metres))));
        std::vector<QPoint> bends;
        for (qsizetype k = 1; k + 1 < path.size(); ++k)
            bends.push_back(pixel(path[k]));
        QCOMPARE(graph->rows.edges[i].bends, bends);
    }
    QCOMPARE(graph->oneWayEdges, directed);
    // Counted in the stored rows as well, so the directions have survived the store and not just
    // the reading.
    QCOMPARE(std::ranges::count_if(rows.edges, [](const EdgeRow& edge) { return edge.oneway; }),
             directed);
    QCOMPARE(graph->rows.lengthFactor, 1);

    // The search uses the lengths that came from the file, which are metres along the road, not
    // the straight distances on the canvas.
    const ProjectGraph searched = readProjectGraph(f.db, ProjectId::User, LengthMode::HandEntered);
    const int from = pointOfNode.value(QString::number(route.front()));
    const int to = pointOfNode.value(QString::number(route.back()));
    const std::optional<Route> found =
        dijkstraRoutes(searched, from, to).routeTo(searched, from, to);
    QVERIFY(found);
    QList<qint64> passed;
    // Turned back into node numbers by way of the notes, since the expected route is written in
    // them. Bends such as node 6 are no points and do not show up.
    for (const int point : found->points)
        passed << rows.points[size_t(point)].memo.section(QLatin1Char(' '), 2).toLongLong();
    QCOMPARE(passed, route);
}

// From the menu: the confirmation offers the three uses with their counts, driving first when it
// keeps any road; the chosen one is imported and the summary counts its one-way streets.
void TestIo::openStreetMapThroughTheWindow() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    QVERIFY(replaceProject(form.ADOConnection1, ProjectId::User, smallProject()));
    writeFile(dir.file(QStringLiteral("city.osm")), osmFile);
    // The same file twice: the first import is cancelled at the choice of use, the second goes
    // through.
    dialogs.fileNames = {dir.file(QStringLiteral("city.osm")),
                         dir.file(QStringLiteral("city.osm"))};
    dialogs.choices = {std::nullopt};
    trigger(form, "Import1");
    QVERIFY(dialogs.fileFilters.front().contains(QLatin1String("*.osm.pbf")));
    QCOMPARE(dialogs.offeredChoices.size(), 1);
    // Driving has the motorway and walking the footway instead, so both count six edges; 全部 has
    // the two of them and seven. Walking loses the motorway's far end and so one point.
    QCOMPARE(dialogs.offeredChoices[0], texts("驾车：6 个质点、6 条边|步行：5 个质点、6 条边|"
                                              "全部：6 个质点、7 条边"));
    QVERIFY2(dialogs.questions[0].contains(
                 QStringLiteral("“city.osm”中的道路替换用户项目现有的 4 个质点、3 条边")),
             qPrintable(dialogs.questions[0]));
    // The four points of the project before: the cancelled choice has stored nothing.
    QCOMPARE(readProject(form.ADOConnection1, ProjectId::User).points.size(), size_t(4));

    dialogs.choices = {QStringLiteral("驾车")};
    trigger(form, "Import1");
    QCOMPARE(readProject(form.ADOConnection1, ProjectId::User).edges.size(), size_t(6));
    QVERIFY2(dialogs.messages.last().contains(QStringLiteral("导入 6 个质点、6 条边")) &&
                 dialogs.messages.last().contains(QStringLiteral("2 条单向边")),
             qPrintable(dialogs.messages.last()));
    QVERIFY(form.drawing().findItem(QStringLiteral("P6")));

    // A park's paths alone: walking is offered first, and taken when the user just confirms.
    writeFile(dir.file(QStringLiteral("park.osm")), R"(<osm version="0.6">
      <node id="1" lat="39.9" lon="116.4"/><node id="2" lat="39.901" lon="116.4"/>
      <way id="3"><nd ref="1"/><nd ref="2"/><tag k="highway" v="path"/></way></osm>)");
    dialogs.fileNames = {dir.file(QStringLiteral("park.osm"))};
    trigger(form, "Import1");
    // The second choice, counted from 0. Driving would keep no road of this file, and no answer is
    // scripted, so the preset is what gets imported.
    QCOMPARE(dialogs.presetChoices.last(), 1);
    QCOMPARE(readProject(form.ADOConnection1, ProjectId::User).edges.size(), size_t(1));
}

namespace {

// A dual carriageway between junctions 1 and 2: 东行 bent north through 5, one way east, and the
// straight 西行 (its nodes given eastward); 东街 from 2 east through 7 and 8 to 3; and 步行街
// north from 3 to 9. %1 are the tags of 西行 and 东街.
const char* const oneWayOsm = R"(<osm version="0.6">
  <node id="1" lat="39.9000" lon="116.4000"/>
  <node id="5" lat="39.9005" lon="116.4010"/>
  <node id="2" lat="39.9000" lon="116.4020"/>
  <node id="7" lat="39.9003" lon="116.4025"/>
  <node id="8" lat="39.8997" lon="116.4035"/>
  <node id="3" lat="39.9000" lon="116.4040"/>
  <node id="9" lat="39.9010" lon="116.4040"/>
  <way id="20"><nd ref="1"/><nd ref="5"/><nd ref="2"/>
    <tag k="highway" v="primary"/><tag k="name" v="东行"/><tag k="oneway" v="yes"/></way>
  <way id="21"><nd ref="1"/><nd ref="2"/><tag k="name" v="西行"/>%1</way>
  <way id="22"><nd ref="2"/><nd ref="7"/><nd ref="8"/><nd ref="3"/><tag k="name" v="东街"/>%1</way>
  <way id="23"><nd ref="3"/><nd ref="9"/><tag k="highway" v="pedestrian"/><tag k="name" v="步行街"/>
  </way>
</osm>)";

// "k=v k=v" as tags.
QString osmTags(const QString& pairs) {
    QString tags;
    // The text is split at the first equals sign, so everything behind it is the value.
    for (const QString& pair : pairs.split(QLatin1Char(' ')))
        tags += QStringLiteral(R"(<tag k="%1" v="%2"/>)")
                    .arg(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return tags;
}

// How each edge may be taken: "东" one way eastward (or north), "西" one way westward, "双" both.
QStringList ways(const ImportedGraph& graph) {
    QStringList result;
    for (const EdgeRow& edge : graph.rows.edges) {
        const bool east =
            graph.rows.points[size_t(edge.first)].x < graph.rows.points[size_t(edge.second)].x;
        result << (!edge.oneway ? QStringLiteral("双")
                   : east       ? QStringLiteral("东")
                                : QStringLiteral("西"));
    }
    return result;
}

} // namespace

void TestIo::openStreetMapOneWays_data() {
    QTest::addColumn<QString>("tags");
    QTest::addColumn<int>("use");
    QTest::addColumn<QStringList>("notes"); // of the edges, in order
    QTest::addColumn<QStringList>("ways");
    // Becomes 1 only where 东行 and 西行 lead in opposite directions. The first is bent and the second
    // straight, so their lengths can never agree.
    QTest::addColumn<int>("differing"); // pairs given both ways with different lengths
    const int driving = int(RoadUse::Driving);
    // 西行 against 东行: each way its own edge.
    for (const char* against : {"oneway=-1", "oneway=reverse"})
        QTest::addRow("%s", against)
            << QStringLiteral("highway=primary ") + QLatin1String(against) << driving
            << texts("东行|西行|东街") << texts("东|西|西") << 1;
    // 西行 the same way as 东行 and shorter: 东行 goes.
    for (const char* along :
         {"oneway=yes", "oneway=true", "oneway=1", "junction=roundabout", "junction=circular"})
        QTest::addRow("%s", along) << QStringLiteral("highway=primary ") + QLatin1String(along)
                                   << driving << texts("西行|东街") << texts("东|东") << 0;
    // A motorway is one-way along its nodes without any tag that says so.
    QTest::newRow("motorway") << "highway=motorway" << driving << texts("西行|东街")
                              << texts("东|东") << 0;
    // 西行 two-way serves east as well as 东行 could, and shorter.
    QTest::newRow("oneway=no") << "highway=primary oneway=no" << driving << texts("西行|东街")
                               << texts("双|双") << 0;
    // The explicit tag overrules what a motorway implies.
    QTest::newRow("motorway, oneway=no")
        << "highway=motorway oneway=no" << driving << texts("西行|东街") << texts("双|双") << 0;
    // For walkers 东行 and 西行 are two two-way streets between the same junctions, so the shorter 西行
    // alone remains. 步行街, which driving leaves out, is added.
    QTest::newRow("步行") << "highway=primary oneway=-1" << int(RoadUse::Walking)
                          << texts("西行|东街|步行街") << texts("双|双|双") << 0;
    QTest::newRow("全部") << "highway=primary oneway=-1" << int(RoadUse::All)
                          << texts("西行|东街|步行街") << texts("双|双|双") << 0;
}

// For driving, a way one way along its nodes, against them (its bends reversed), a roundabout or
// a motorway gives one-way edges; walking and 全部 take every way both ways. Split at its bends,
// a one-way edge's pieces are one-way the same way.
void TestIo::openStreetMapOneWays() {
    QFETCH(QString, tags);
    QFETCH(int, use);
    QFETCH(QStringList, ways);
    TempWorkDir dir;
    // The pattern holds its marker twice, and arg() fills both, so the same tags go to 西行 and 东街.
    writeFile(dir.file(QStringLiteral("m.osm")),
              QString::fromUtf8(oneWayOsm).arg(osmTags(tags)).toUtf8());
    const std::optional<ImportedGraph> graph =
        readGraphFile(dir.file(QStringLiteral("m.osm")), {}, static_cast<RoadUse>(use));
    QVERIFY(graph);
    QStringList notes;
    for (const EdgeRow& edge : graph->rows.edges) {
        notes << edge.memo;
        // Every street here runs east (or north): its edge's places, from its first point
        // through its bends to its second, go one way.
        const PointRow& first = graph->rows.points[size_t(edge.first)];
        const PointRow& second = graph->rows.points[size_t(edge.second)];
        QList<int> xs{first.x};
        for (const QPoint& bend : edge.bends)
            xs << bend.x();
        xs << second.x;
        // 步行街 runs due north and all its x values are equal. is_sorted accepts equal neighbours in
        // either direction, so it passes as well.
        const bool eastward = first.x <= second.x;
        QVERIFY2(std::ranges::is_sorted(
                     xs, [eastward](int a, int b) { return eastward ? a < b : a > b; }),
                 qPrintable(edge.memo));
        // Nodes 7 and 8 lie between its junctions. Counting them makes sure that the order was
        // checked on bends that are really there.
        if (edge.memo == QStringLiteral("东街"))
            QCOMPARE(edge.bends.size(), size_t(2));
    }
    QTEST(notes, "notes");
    // The table's column hides the function of the same name, hence the colons.
    QCOMPARE(::ways(*graph), ways);
    QCOMPARE(graph->oneWayEdges,
             int(ways.count(QStringLiteral("东")) + ways.count(QStringLiteral("西"))));
    QTEST(graph->differingTwoWayPairs, "differing");
    // The confirmation's count agrees.
    QCOMPARE(
        readRoadFile(dir.file(QStringLiteral("m.osm")))->count(static_cast<RoadUse>(use)).edges,
        qsizetype(graph->rows.edges.size()));

    // Works on a copy, because the unsplit graph is still needed to work out what to expect.
    ImportedGraph split = *graph;
    splitAtBends(split);
    QStringList pieces;
    // An edge with two bends becomes three pieces, hence the loop that includes the number of
    // bends. The pieces stand together in the place of their edge.
    for (size_t i = 0; i < graph->rows.edges.size(); ++i)
        for (size_t k = 0; k <= graph->rows.edges[i].bends.size(); ++k)
            pieces << ways.at(qsizetype(i));
    QCOMPARE(::ways(split), pieces);
}

void TestIo::roadFilesWithFaults_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    // -1 tells the test to expect a refusal; any other number is the count of edges that must be
    // left.
    QTest::addColumn<int>("edges"); // imported; -1 for a file refused
    QTest::addColumn<QStringList>("told");
    const QByteArray osmHead = R"(<osm version="0.6">)";
    const QByteArray goodWay = R"(<node id="1" lat="39.9" lon="116.4"/>
        <node id="2" lat="39.9" lon="116.401"/>
        <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/></way>)";
    // One node of three is left, and a single node makes no road, so the whole way goes.
    QTest::newRow("OSM, the only way's nodes missing")
        << "m.osm" << osmHead + R"(<node id="1" lat="39.9" lon="116.4"/>
            <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="primary"/>
            </way></osm>)"
        << -1 << texts("道路引用的 2 个节点在文件中不存在|1 条道路因此被略去");
    // Nodes 1 and 3 lie beyond the poles, and only node 2 could be used.
    const QByteArray outside = osmHead + R"(<node id="1" lat="95" lon="200"/>
        <node id="2" lat="39.9" lon="116.4"/><node id="3" lat="-91" lon="116.5"/>
        <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="primary"/>
        </way></osm>)";
    // Roads every use leaves out are named, with why each use leaves them.
    const QByteArray privateService = osmHead + R"(<node id="1" lat="39.9" lon="116.4"/>
        <node id="2" lat="39.9" lon="116.401"/>
        <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="service"/>
        <tag k="access" v="private"/></way></osm>)";
    // The only road is closed to everyone, so each use has to give its reason; the plain words
    // that there are no roads would mislead, since the file has one.
    QTest::newRow("PBF, a private service road only")
        << "m.osm.pbf" << privateService << -1
        << texts("文件中有 1 条道路（highway 为 service 1 条）|驾车：1 条 access=private 禁止驾车|"
                 "步行：1 条 access=private 禁止步行|全部：1 条 access=private 禁止通行");
    // Both roads are shut by access=no, but the more specific tag is the one told where there is
    // one: foot=no for walking and motor_vehicle=private for driving. 全部 knows no special vehicle
    // and names access=no for both. A road of the wrong class is told by its class.
    QTest::newRow("OSM, a footway closed to walkers and a motorway")
        << "m.osm"
        << osmHead + R"(<node id="1" lat="39.9" lon="116.4"/><node id="2" lat="39.9" lon="116.401"/>
            <node id="3" lat="39.9" lon="116.402"/>
            <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="footway"/>
            <tag k="foot" v="no"/><tag k="access" v="no"/></way>
            <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="motorway"/>
            <tag k="motor_vehicle" v="private"/><tag k="access" v="no"/></way></osm>)"
        << -1
        << texts("文件中有 2 条道路（highway 为 footway 1 条、motorway 1 条）|"
                 "驾车：1 条 highway=footway 不供驾车，1 条 motor_vehicle=private 禁止驾车|"
                 "步行：1 条 foot=no 禁止步行，1 条 highway=motorway 不供步行|"
                 "全部：2 条 access=no 禁止通行");
    // The first node at fault is quoted as an example, longitude before latitude.
    QTest::newRow("OSM, nodes outside the range")
        << "m.osm" << outside << -1
        << texts("2 个节点的坐标超出经纬度范围|节点 1 的 [200, 95]|1 条道路因此被略去");
    QTest::newRow("PBF, nodes outside the range")
        << "m.osm.pbf" << outside << -1 << texts("2 个节点的坐标超出经纬度范围|1 条道路因此被略去");
    // A way cut at a missing node keeps its two halves; a way at latitude 95 goes; a node shared
    // by two ways is counted once, its references each.
    QTest::newRow("OSM, some ways kept")
        << "m.osm" << osmHead + goodWay + R"(<node id="3" lat="39.9" lon="116.402"/>
            <node id="4" lat="39.9" lon="116.404"/><node id="5" lat="39.9" lon="116.405"/>
            <node id="6" lat="95" lon="116.4"/>
            <way id="11"><nd ref="2"/><nd ref="3"/><nd ref="99"/><nd ref="4"/><nd ref="5"/>
              <tag k="highway" v="residential"/></way>
            <way id="12"><nd ref="6"/><nd ref="98"/><tag k="highway" v="service"/></way>
            <way id="13"><nd ref="6"/><nd ref="1"/><tag k="highway" v="service"/></way>
            </osm>)"
        << 3
        << texts("道路引用的 2 个节点在文件中不存在|1 个节点的坐标超出经纬度范围|"
                 "2 条道路因此被略去|1 条道路在这些节点处断开");
    // What driving leaves out is not told of its roads.
    QTest::newRow("OSM, a footway's nodes missing, driving")
        << "m.osm" << osmHead + goodWay + R"(<way id="11"><nd ref="2"/><nd ref="97"/>
            <tag k="highway" v="footway"/></way></osm>)"
        << 1 << QStringList();
    // The first two positions of the second line are good and make an edge that joins the first
    // line at 116.402. The two beyond the pole end it there, so two edges remain and one road is
    // reported as cut.
    QTest::newRow("GeoJSON, a position outside")
        << "r.geojson" << QByteArray(R"({"type": "FeatureCollection", "features": [
            {"type": "Feature", "geometry": {"type": "LineString",
             "coordinates": [[116.4, 39.9], [116.401, 39.9], [116.402, 39.9]]}},
            {"type": "Feature", "geometry": {"type": "LineString",
             "coordinates": [[116.402, 39.9], [116.403, 39.9], [116.403, 95], [116.404, 95.1]]}}]})")
        << 2
        << texts("2 个坐标超出经纬度范围|第 2 个要素|[116.403, 95]|"
                 "1 条道路在这些坐标处断开");
    // A bare geometry without a feature round it, so the message speaks of the top-level object,
    // having no feature number to give.
    QTest::newRow("GeoJSON, every position outside")
        << "r.geojson"
        << QByteArray(R"({"type": "LineString", "coordinates": [[-200, 39.9], [-200.1, 39.9]]})")
        << -1 << texts("2 个坐标超出经纬度范围|顶层对象中的 [-200, 39.9]|1 条道路因此被略去");
}

// A road file whose roads pass nodes it lacks, or nodes off the globe, says so and how many: in
// its refusal when no road is left, in the import's remarks when some are.
void TestIo::roadFilesWithFaults() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, edges);
    QFETCH(QStringList, told);
    TempWorkDir dir;
    // The rows are written as XML and turned into PBF here, so both formats are tested on the same
    // faults.
    if (fileName.endsWith(QLatin1String(".pbf"))) {
        writeFile(dir.file(QStringLiteral("source.osm")), content);
        writeOsmPbf(dir.file(QStringLiteral("source.osm")), dir.file(fileName));
    } else {
        writeFile(dir.file(fileName), content);
    }
    QString message;
    try {
        const std::optional<ImportedGraph> graph = readGraphFile(dir.file(fileName));
        QVERIFY(graph);
        QVERIFY2(edges >= 0, qPrintable(QStringLiteral("imported: ") + importRemarks(*graph)));
        // For the row with some ways kept, the three edges are 1–2 and the two halves 2–3 and 4–5
        // of the way that passes the missing node 99.
        QCOMPARE(graph->rows.edges.size(), size_t(edges));
        message = importRemarks(*graph);
        if (told.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
    } catch (const ImportError& error) {
        message = error.message();
        QVERIFY2(edges < 0, qPrintable(message));
        // A refusal that only said there were no roads would hide the real cause.
        QVERIFY2(!message.contains(QStringLiteral("没有道路")), qPrintable(message));
    }
    for (const QString& part : told)
        QVERIFY2(message.contains(part), qPrintable(message));
}

void TestIo::acrossTheAntimeridian_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QList<QPoint>>("places"); // of the two ends
    QTest::addColumn<QPoint>("bend");
    QTest::addColumn<int>("metres");
    // A thousandth of a degree of longitude is 106.6 m at 16.5° south.
    QTest::newRow("GeoJSON, eastward")
        << "r.geojson" << QList<QPoint>{{0, 0}, {320, 0}} << QPoint(107, 0) << 320;
    // The line is given from east to west, so the first point is the eastern end at 320. The bend
    // lies 107 from the western end as before.
    QTest::newRow("GeoJSON, westward")
        << "w.geojson" << QList<QPoint>{{320, 0}, {0, 0}} << QPoint(107, 0) << 320;
    QTest::newRow("OSM") << "m.osm" << QList<QPoint>{{0, 0}, {320, 0}} << QPoint(107, 0) << 320;
    QTest::newRow("PBF") << "m.osm.pbf" << QList<QPoint>{{0, 0}, {320, 0}} << QPoint(107, 0) << 320;
    // Across the prime meridian, for comparison: the plain longitudes.
    QTest::newRow("GeoJSON, Greenwich")
        << "g.geojson" << QList<QPoint>{{0, 0}, {320, 0}} << QPoint(107, 0) << 320;
}

// A road from 179.998° east across the antimeridian to 179.999° west is drawn the 320 m it is
// long, not round the globe.
void TestIo::acrossTheAntimeridian() {
    QFETCH(QString, fileName);
    QFETCH(QList<QPoint>, places);
    QFETCH(QPoint, bend);
    QFETCH(int, metres);
    TempWorkDir dir;
    // The longitudes jump from 179.999 to -179.999, which is a step of 0.002 degrees and not of
    // 359.998. The whole line is 0.003 degrees long: 3 × 106.6 m = 320 m.
    QByteArray line = "[179.998, -16.5], [179.999, -16.5], [-179.999, -16.5]";
    if (fileName.startsWith(QLatin1Char('w')))
        line = "[-179.999, -16.5], [179.999, -16.5], [179.998, -16.5]";
    if (fileName.startsWith(QLatin1Char('g')))
        line = "[-0.002, -16.5], [-0.001, -16.5], [0.001, -16.5]";
    // The same road in OSM XML, written for each row and used by the OSM and PBF ones.
    writeFile(dir.file(QStringLiteral("source.osm")), R"(<osm version="0.6">
        <node id="1" lat="-16.5" lon="179.998"/><node id="2" lat="-16.5" lon="179.999"/>
        <node id="3" lat="-16.5" lon="-179.999"/>
        <way id="10"><nd ref="1"/><nd ref="2"/><nd ref="3"/><tag k="highway" v="primary"/></way>
        </osm>)");
    if (fileName == QLatin1String("m.osm"))
        QVERIFY(QFile::copy(dir.file(QStringLiteral("source.osm")), dir.file(fileName)));
    else if (fileName.endsWith(QLatin1String(".pbf")))
        writeOsmPbf(dir.file(QStringLiteral("source.osm")), dir.file(fileName));
    else
        writeFile(dir.file(fileName), R"({"type": "LineString", "coordinates": [)" + line + "]}");
    const std::optional<ImportedGraph> graph = readGraphFile(dir.file(fileName));
    QVERIFY(graph);
    QList<QPoint> found;
    for (const PointRow& point : graph->rows.points)
        found << QPoint(point.x, point.y);
    QCOMPARE(found, places);
    QCOMPARE(graph->rows.edges.size(), size_t(1));
    const EdgeRow& edge = graph->rows.edges[0];
    QCOMPARE(edge.length, QVariant(metres));
    // One thousandth of a degree from the western end, 106.6 rounded to 107.
    QCOMPARE(edge.bends, std::vector<QPoint>{bend});
}

void TestIo::wholeNamesEverywhere_data() {
    QTest::addColumn<QString>("exported");
    QTest::newRow("GeoJSON") << QStringLiteral("out.geojson");
    QTest::newRow("GraphML") << QStringLiteral("out.graphml");
    QTest::newRow("CSV") << QStringLiteral("out.csv");
}

// A street's name longer than the 50 characters of its columns: cut there in the store, kept whole
// beside it, and whole in the drawing's hint, the finder and every export.
void TestIo::wholeNamesEverywhere() {
    QFETCH(QString, exported);
    const QString street = QStringLiteral("Kapuzinerstraße - via Cappuccini/Hans Weber Tyrol "
                                          "Straße - Tirolo");
    // Guards the test itself: a name of 50 characters or fewer would not be cut, and the rest
    // would prove nothing.
    QCOMPARE(street.size(), 65);
    Fixture f;
    writeFile(f.dir.file(QStringLiteral("innsbruck.osm")), QStringLiteral(R"(<osm version="0.6">
                <node id="1" lat="47.26" lon="11.40"/><node id="2" lat="47.26" lon="11.41"/>
                <node id="3" lat="47.27" lon="11.41"/>
                <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="residential"/>
                  <tag k="name" v="%1"/></way>
                <way id="11"><nd ref="2"/><nd ref="3"/><tag k="highway" v="residential"/>
                  <tag k="name" v="Rennweg"/></way></osm>)")
                                                               .arg(street)
                                                               .toUtf8());
    f.import(QStringLiteral("innsbruck.osm"));
    DataSet column(f.db);
    column.open(QStringLiteral("select memo from edges where dprid=1 order by id"));
    // The column is read by plain SQL, past readProject, which gives back the whole text.
    QCOMPARE(column.text(QStringLiteral("memo")), street.left(50));
    column.close();
    const ProjectRows rows = f.user();
    QCOMPARE(rows.edges[0].memo, street);
    // The corner's name joins both streets, so it is longer still and its end lies well behind the
    // cut.
    const QString corner = street + QStringLiteral("/Rennweg");
    QCOMPARE(names(rows), (QStringList{street, corner, QStringLiteral("Rennweg")}));

    // The braces matter: with round brackets this line would declare a function.
    TopologyDrawing drawing{QFont()};
    QVERIFY(drawing.draw(f.db, ProjectId::User, LengthMode::HandEntered));
    const PointRow& middle = rows.points[1];
    QCOMPARE(drawing.hintAt(QPointF(middle.x, middle.y)), corner);
    // The text searched for begins near the end of the street's name, past the 50 characters in
    // the column, so it can be found only in the whole name.
    const std::vector<PointMatch> found =
        findPointsMatching(f.db, ProjectId::User, QStringLiteral("Tirolo/Renn"));
    QCOMPARE(found.size(), size_t(1));
    QCOMPARE(found[0].name, corner);

    exportProject(f.db, ProjectId::User, f.dir.file(exported));
    // Every file the export wrote (a CSV's edges beside its points): both points' names and the
    // edge's note.
    QString written;
    // The pattern also finds out_edges.csv, where a CSV export puts the street's note.
    for (const QString& name : QDir(f.dir.path()).entryList({QStringLiteral("out*")})) {
        QFile file(f.dir.file(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        written += QString::fromUtf8(file.readAll());
    }
    QVERIFY2(written.contains(corner), qPrintable(written));
    // Once as the first point's name, once within the corner's and once as the edge's note.
    QVERIFY2(written.count(street) >= 3, qPrintable(written));
}

void TestIo::formatsKnownByContent_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // "PBF": osmFile written as PBF
    QTest::addColumn<int>("format");
    // The type comes after another member, so looking at the first key alone would not do.
    const QByteArray geoJson = R"({"features": [], "type": "FeatureCollection"})";
    QTest::newRow("OpenStreetMap in .xml") << "test.xml" << osmFile << int(GraphFormat::Osm);
    QTest::newRow("GraphML in .txt") << "g.txt" << networkxFile << int(GraphFormat::GraphMl);
    QTest::newRow("GraphML in .osm") << "g.osm" << igraphFile << int(GraphFormat::GraphMl);
    QTest::newRow("GeoJSON in .json") << "r.json" << geoJson << int(GraphFormat::GeoJson);
    QTest::newRow("GeoJSON in .txt, with a mark")
        << "r.txt" << QByteArray("\xEF\xBB\xBF\n  ") + geoJson << int(GraphFormat::GeoJson);
    QTest::newRow("GeoJSON feature in .csv")
        << "f.csv" << QByteArray(R"({"type":"Feature","geometry":null})")
        << int(GraphFormat::GeoJson);
    QTest::newRow("PBF without extension") << "roads" << QByteArray("PBF") << int(GraphFormat::Osm);
    QTest::newRow("PBF named CSV") << "roads.csv" << QByteArray("PBF") << int(GraphFormat::Osm);
    QTest::newRow("CSV in .dat") << "p.dat" << QByteArray("code;x;y\na;1;2\n")
                                 << int(GraphFormat::Csv);
    // The content looks like CSV, but that is a weak sign against a name that asks for GeoJSON:
    // the file is refused, marked here by -1.
    QTest::newRow("CSV in .json, not overruled") << "p.json" << QByteArray("code,x,y\n") << -1;
}

// A file is known by its first bytes whatever its name; a CSV's weak sign yields to a name that
// calls for another format.
void TestIo::formatsKnownByContent() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(int, format);
    Fixture f;
    // The word is a marker in the table, not content: the real bytes are produced by libosmium
    // here.
    if (content == "PBF") {
        writeFile(f.dir.file(QStringLiteral("m.osm")), osmFile);
        writeOsmPbf(f.dir.file(QStringLiteral("m.osm")), f.dir.file(fileName));
    } else {
        writeFile(f.dir.file(fileName), content);
    }
    try {
        const GraphFormat found = importFormatOf(f.dir.file(fileName));
        QCOMPARE(int(found), format);
    } catch (const ImportError& error) {
        // The message must name the format expected from the name and the one the content looks
        // like.
        QVERIFY2(format < 0, qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("内容不是 GeoJSON（看起来是 CSV）")),
                 qPrintable(error.message()));
    }
    // Recognising the format is not enough: the road reader has to open the file under its odd
    // name too.
    if (format == int(GraphFormat::Osm)) {
        // Read as what it is: the driving grid of osmFile.
        const std::optional<OsmRoads> roads = readRoadFile(f.dir.file(fileName));
        QVERIFY(roads);
        // The six junctions for driving, nodes 1, 2, 3, 4, 5 and 12.
        QCOMPARE(roads->count(RoadUse::Driving).points, 6);
    }
}

void TestIo::overpassElementsLeftOut_data() {
    QTest::addColumn<int>("piece");
    // 0 cannot serve as a step, since the loop would never advance. The test puts the input's full
    // size in its place.
    QTest::newRow("whole") << 0;
    QTest::newRow("a byte at a time") << 1;
    QTest::newRow("7 bytes") << 7;
    QTest::newRow("64 bytes") << 64;
}

// What the parser refuses goes, with all it holds, wherever the file's pieces are cut; every other
// byte passes as it was, a '>' in a value or a comment included.
void TestIo::overpassElementsLeftOut() {
    QFETCH(int, piece);
    // Whether an element goes depends on where it stands: bounds stay directly under osm and go
    // inside a way, nd stays in a way and goes inside a member. The geometry goes with the point
    // it holds, and a center is given both closed in itself and with an end tag.
    const std::string input =
        "<?xml version=\"1.0\"?>\n<osm version=\"0.6\"><bounds minlat=\"1\"/>\n"
        "<!-- <center> stays in a comment -->"
        "<way id=\"1\"><center lat=\"1\" lon=\"2\"/><bounds minlat=\"1\"/>"
        "<nd ref=\"1\" lat=\"1\" lon=\"2\"/><tag k=\"name\" v=\"a &gt; b > c\"/>"
        "<geometry><point lat=\"1\"/></geometry></way>\n"
        "<relation id=\"2\"><member type=\"way\" ref=\"1\" role=\"\"><nd lat=\"1\" lon=\"2\"/>"
        "</member><center lat=\"1\" lon=\"2\"></center></relation></osm>";
    // The emptied member keeps its separate end tag, and no blanks are added or lost where
    // something was taken out.
    const std::string expected =
        "<?xml version=\"1.0\"?>\n<osm version=\"0.6\"><bounds minlat=\"1\"/>\n"
        "<!-- <center> stays in a comment -->"
        "<way id=\"1\"><nd ref=\"1\" lat=\"1\" lon=\"2\"/><tag k=\"name\" v=\"a &gt; b > c\"/>"
        "</way>\n"
        "<relation id=\"2\"><member type=\"way\" ref=\"1\" role=\"\"></member></relation></osm>";
    // Comparing with a QByteArray compares the text of the tag; two plain pointers would be
    // compared as addresses.
    const size_t step =
        QTest::currentDataTag() == QByteArray("whole") ? input.size() : size_t(piece);
    // One filter takes all the pieces, because it has to remember a tag or comment that was begun
    // in an earlier piece.
    OverpassElementFilter filter;
    std::string output;
    // The last piece may be shorter than the step; substr() ends it at the end of the input. With
    // single bytes every tag, quoted value and comment is cut at each possible place.
    for (size_t at = 0; at < input.size(); at += step)
        output += filter.feed(std::string_view(input).substr(at, step));
    QCOMPARE(QString::fromStdString(output), QString::fromStdString(expected));
}

// Supplies main() with the application object that windows, fonts and timers need. The moc file is
// included below because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestIo)
#include "tst_io.moc"
