// Where an imported project lies: kept with the project, north up on the canvas, and written back
// by every export at the place and in the units its file had.
#include "csv.h"
#include "database.h"
#include "generation.h"
#include "geojson.h"
#include "graphfiles.h"
#include "placement.h"
#include "projectcatalog.h"
#include "projectplaces.h"
#include "projectrows.h"
#include "storetestsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <numbers>

class TestPlacement : public QObject {
    Q_OBJECT

private slots:
    void placementText_data();
    void placementText();
    void geoJsonBackWhereItWas_data();
    void geoJsonBackWhereItWas();
    void fileCoordinatesBack_data();
    void fileCoordinatesBack();
    void lengthsInTheFileUnits_data();
    void lengthsInTheFileUnits();
    void placeFollowsTheProject();
};

namespace {

struct Fixture {
    TempWorkDir dir;
    Database db;

    Fixture() { db.open(); }
    ProjectRows user() { return readProject(db, ProjectId::User); }
    ImportedGraph import(const QString& name) {
        ImportedGraph graph = *readGraphFile(dir.file(name));
        if (!storeImported(db, graph))
            qFatal("import cancelled");
        return graph;
    }
    void write(const QString& name, const QByteArray& content) const {
        QFile file(dir.file(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    // Empty for a file that is not there: the comparisons after it fail.
    QByteArray read(const QString& name) const {
        QFile file(dir.file(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// Great-circle distance in metres.
double metresBetween(QPointF a, QPointF b) {
    const auto radians = [](double degrees) { return degrees * std::numbers::pi / 180; };
    const double dLat = radians(b.y() - a.y());
    const double dLon = radians(b.x() - a.x());
    const double h = std::pow(std::sin(dLat / 2), 2) + std::cos(radians(a.y())) *
                                                           std::cos(radians(b.y())) *
                                                           std::pow(std::sin(dLon / 2), 2);
    return 2 * 6371008.8 * std::asin(std::min(1.0, std::sqrt(h)));
}

// Every position of the LineStrings (or Points) of a GeoJSON document, with the types found.
QList<QPointF> positions(const QByteArray& content, QSet<QString>* types = nullptr) {
    QList<QPointF> found;
    const QJsonArray features =
        QJsonDocument::fromJson(content).object().value(QLatin1String("features")).toArray();
    for (const QJsonValue& feature : features) {
        const QJsonObject geometry = feature.toObject().value(QLatin1String("geometry")).toObject();
        const QString type = geometry.value(QLatin1String("type")).toString();
        if (types)
            types->insert(type);
        QJsonArray list = geometry.value(QLatin1String("coordinates")).toArray();
        if (type == QLatin1String("Point"))
            list = QJsonArray{list};
        for (const QJsonValue& position : list)
            found << QPointF(position.toArray().at(0).toDouble(),
                             position.toArray().at(1).toDouble());
    }
    return found;
}

} // namespace

// The stored text reads back as the same mapping; a text of another version or kind, or missing
// what its kind needs, is no placement at all.
void TestPlacement::placementText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QPointF>("file"); // a place in the file's coordinates
    QTest::newRow("lonlat") << "lonlat v1 west=11.9 north=57.71 middle=57.7 scale=1 px=0 py=0"
                            << int(Placement::Kind::LonLat) << QPointF(11.95, 57.69);
    QTest::newRow("lonlat across the antimeridian")
        << "lonlat v1 west=179.9 north=-16 middle=-16.5 scale=2 px=5 py=7 later=3"
        << int(Placement::Kind::LonLat) << QPointF(-179.95, -16.8);
    QTest::newRow("plane") << "plane v1 x0=2 y0=-3 scale=190 px=20 py=20"
                           << int(Placement::Kind::Plane) << QPointF(4.5, 0.25);
    QTest::newRow("a later version") << "lonlat v2 west=11.9 north=57.71 middle=57.7 scale=1"
                                     << int(Placement::Kind::Pixels) << QPointF(3, 4);
    QTest::newRow("no middle") << "lonlat v1 west=11.9 north=57.71 scale=1 px=0 py=0"
                               << int(Placement::Kind::Pixels) << QPointF(3, 4);
    QTest::newRow("none") << "" << int(Placement::Kind::Pixels) << QPointF(3, 4);
}

void TestPlacement::placementText() {
    QFETCH(QString, text);
    QFETCH(QPointF, file);
    const Placement placement = Placement::fromText(text);
    QTEST(int(placement.kind()), "kind");
    const QPointF back = placement.toFile(placement.toCanvas(file));
    QVERIFY2(std::abs(back.x() - file.x()) < 1e-9 && std::abs(back.y() - file.y()) < 1e-9,
             qPrintable(QStringLiteral("%1, %2").arg(back.x()).arg(back.y())));
    const Placement again = Placement::fromText(placement.text());
    QCOMPARE(again.text(), placement.text());
    QCOMPARE(again.toCanvas(file), placement.toCanvas(file));
}

// A road network imported from GeoJSON and exported lands where it was: every position of the
// input within a metre in the export, lines and points as two layers, lengths in metres, and the
// export read back is the same project.
void TestPlacement::geoJsonBackWhereItWas_data() {
    QTest::addColumn<QByteArray>("roads");
    QTest::newRow("Gothenburg") << QByteArray(
        R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"name":"Avenyn"},"geometry":{"type":"LineString",
         "coordinates":[[11.9746123,57.7001234],[11.9781234,57.6982345],[11.9812345,57.6961]]}},
        {"type":"Feature","properties":{"name":"Vasagatan"},"geometry":{"type":"LineString",
         "coordinates":[[11.9781234,57.6982345],[11.9690001,57.6979999]]}}]})");
    QTest::newRow("Santiago") << QByteArray(
        R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"name":"Alameda"},"geometry":{"type":"LineString",
         "coordinates":[[-70.6506789,-33.4372345],[-70.6489012,-33.4401234],[-70.6451,-33.4423]]}},
        {"type":"Feature","properties":{},"geometry":{"type":"LineString",
         "coordinates":[[-70.6489012,-33.4401234],[-70.6523456,-33.4455678]]}}]})");
    QTest::newRow("across the antimeridian") << QByteArray(
        R"({"type":"FeatureCollection","features":[
        {"type":"Feature","properties":{"name":"Date Line Road"},"geometry":{"type":"LineString",
         "coordinates":[[179.9981234,-16.5012345],[179.9995678,-16.5001234],[-179.9991234,-16.4987654]]}},
        {"type":"Feature","properties":{},"geometry":{"type":"LineString",
         "coordinates":[[-179.9991234,-16.4987654],[-179.9978765,-16.5023456]]}}]})");
}

void TestPlacement::geoJsonBackWhereItWas() {
    QFETCH(QByteArray, roads);
    Fixture f;
    f.write(QStringLiteral("in.geojson"), roads);
    const ImportedGraph graph = f.import(QStringLiteral("in.geojson"));
    const ProjectRows stored = f.user();
    QVERIFY2(stored.placement.startsWith(QLatin1String("lonlat ")), qPrintable(stored.placement));
    exportProject(f.db, ProjectId::User, f.dir.file(QStringLiteral("out.geojson")));

    QSet<QString> lineTypes;
    QSet<QString> pointTypes;
    const QList<QPointF> lines = positions(f.read(QStringLiteral("out.geojson")), &lineTypes);
    const QList<QPointF> points =
        positions(f.read(QStringLiteral("out_points.geojson")), &pointTypes);
    QCOMPARE(lineTypes, QSet<QString>{QStringLiteral("LineString")});
    QCOMPARE(pointTypes, QSet<QString>{QStringLiteral("Point")});
    QCOMPARE(points.size(), qsizetype(stored.points.size()));
    for (const QPointF& input : positions(roads)) {
        double nearest = HUGE_VAL;
        for (const QPointF& output : lines)
            nearest = std::min(nearest, metresBetween(input, output));
        QVERIFY2(nearest < 1, qPrintable(QStringLiteral("[%1, %2] is %3 m away")
                                             .arg(input.x(), 0, 'f', 7)
                                             .arg(input.y(), 0, 'f', 7)
                                             .arg(nearest)));
    }
    // Each point lies where a line ends.
    for (const QPointF& point : points)
        QVERIFY(lines.contains(point));
    // Lengths in metres, as the import measured them.
    const QJsonArray features = QJsonDocument::fromJson(f.read(QStringLiteral("out.geojson")))
                                    .object()
                                    .value(QLatin1String("features"))
                                    .toArray();
    QCOMPARE(features.size(), qsizetype(graph.rows.edges.size()));
    for (qsizetype i = 0; i < features.size(); ++i)
        QCOMPARE(features.at(i)[QLatin1String("properties")][QLatin1String("length")].toDouble(),
                 graph.rows.edges[size_t(i)].length.toDouble());

    // Read back, the export is the same project at the same place.
    f.import(QStringLiteral("out.geojson"));
    const ProjectRows back = f.user();
    QCOMPARE(back.placement, stored.placement);
    QCOMPARE(back.points.size(), stored.points.size());
    for (size_t i = 0; i < back.points.size(); ++i)
        QCOMPARE(QPoint(back.points[i].x, back.points[i].y),
                 QPoint(stored.points[i].x, stored.points[i].y));
    QCOMPARE(back.edges.size(), stored.edges.size());
    for (size_t i = 0; i < back.edges.size(); ++i) {
        QCOMPARE(back.edges[i].length, stored.edges[i].length);
        QCOMPARE(back.edges[i].bends, stored.edges[i].bends);
    }
}

// Degrees in a GraphML or CSV file, told by their names or by the graph's reference system, are
// drawn north up and go back as degrees; other coordinates go back as the file had them.
void TestPlacement::fileCoordinatesBack_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("onEarth");
    const QByteArray keys = R"(<?xml version='1.0' encoding='utf-8'?>
<graphml xmlns="http://graphml.graphdrawing.org/xmlns">
  <key id="d0" for="node" attr.name="%X" attr.type="double"/>
  <key id="d1" for="node" attr.name="%Y" attr.type="double"/>
  <key id="g0" for="graph" attr.name="crs" attr.type="string"/>
  <graph edgedefault="undirected">%CRS
    <node id="北京"><data key="d0">116.4</data><data key="d1">39.9</data></node>
    <node id="上海"><data key="d0">121.5</data><data key="d1">31.2</data></node>
    <node id="广州"><data key="d0">113.3</data><data key="d1">23.1</data></node>
    <edge source="北京" target="上海"/>
  </graph>
</graphml>)";
    const auto graphMl = [&keys](const char* x, const char* y, const char* crs) {
        return QByteArray(keys).replace("%X", x).replace("%Y", y).replace("%CRS", crs);
    };
    QTest::newRow("GraphML lon, lat") << "g.graphml" << graphMl("lon", "lat", "") << true;
    QTest::newRow("GraphML x, y, osmnx's crs")
        << "g.graphml" << graphMl("x", "y", R"(<data key="g0">epsg:4326</data>)") << true;
    QTest::newRow("GraphML x, y in a projected crs")
        << "g.graphml" << graphMl("x", "y", R"(<data key="g0">epsg:32650</data>)") << false;
    QTest::newRow("CSV longitude, latitude")
        << "g.csv"
        << QByteArray("code,name,longitude,latitude\nA,北京,116.4,39.9\nB,上海,121.5,31.2\n"
                      "C,广州,113.3,23.1\n")
        << true;
    QTest::newRow("CSV 经度, 纬度")
        << "g.csv"
        << QByteArray("质点代号,质点名称,经度,纬度\nA,北京,116.4,39.9\nB,上海,121.5,31.2\n"
                      "C,广州,113.3,23.1\n")
        << true;
    QTest::newRow("CSV lon, lat in a city")
        << "g.csv"
        << QByteArray("code,lon,lat\nA,11.9746,57.7001\nB,11.9781,57.6982\nC,11.969,57.698\n")
        << true;
    QTest::newRow("CSV x, y") << "g.csv"
                              << QByteArray("code,name,x,y\nA,北京,116.4,39.9\nB,上海,121.5,31.2\n"
                                            "C,广州,113.3,23.1\n")
                              << false;
}

void TestPlacement::fileCoordinatesBack() {
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(bool, onEarth);
    Fixture f;
    f.write(fileName, content);
    const ImportedGraph graph = f.import(fileName);
    const ProjectRows rows = f.user();
    QCOMPARE(Placement::fromText(rows.placement).onEarth(), onEarth);
    QCOMPARE(graph.degrees, onEarth);
    // On the earth north is up (smaller y) and the drawing to scale; a plan keeps its y growing
    // down, scaled to the canvas.
    const auto y = [&rows](size_t i) { return rows.points[i].y; };
    const QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    QList<QPointF> file; // the places the file gives, in its order
    static const QRegularExpression number(QStringLiteral("-?[0-9]+\\.[0-9]+"));
    for (const QString& line : lines) {
        QList<double> found;
        for (const QRegularExpressionMatch& match : number.globalMatch(line))
            found << match.captured().toDouble();
        if (found.size() == 2)
            file << QPointF(found[0], found[1]);
    }
    QCOMPARE(file.size(), 3);
    if (onEarth) {
        // Across a country a pixel is a hundred metres, so that the canvas shows it whole; in a
        // city a metre.
        const double perPixel = metresBetween(file[0], file[2]) > 50'000 ? 100 : 1;
        QCOMPARE(graph.metresPerPixel, perPixel);
        QVERIFY(y(0) < y(1) && y(1) < y(2));
        const double drawn = std::hypot(rows.points[1].x - rows.points[0].x, y(1) - y(0));
        const double metres = metresBetween(file[0], file[1]);
        QVERIFY2(std::abs(drawn * perPixel - metres) < 0.01 * metres + perPixel,
                 qPrintable(QStringLiteral("%1 pixels for %2 m").arg(drawn).arg(metres)));
    } else {
        QVERIFY(y(0) > y(1) && y(1) > y(2));
    }

    const QString out = QStringLiteral("out.") + QFileInfo(fileName).suffix();
    exportProject(f.db, ProjectId::User, f.dir.file(out));
    const QString written = QString::fromUtf8(f.read(out));
    for (const QPointF& place : file)
        for (const double value : {place.x(), place.y()})
            QVERIFY2(written.contains(QRegularExpression(
                         QStringLiteral("[>,]%1[<,]")
                             .arg(QRegularExpression::escape(QString::number(value))))),
                     qPrintable(QString::number(value) + QLatin1Char('\n') + written));
    // Read back, the export lies where the file did.
    f.import(out);
    const ProjectRows back = f.user();
    QCOMPARE(Placement::fromText(back.placement).onEarth(), onEarth);
    for (size_t i = 0; i < back.points.size(); ++i)
        QCOMPARE(QPoint(back.points[i].x, back.points[i].y),
                 QPoint(rows.points[i].x, rows.points[i].y));
}

// Lengths stored at a factor are written in the file's own units (in CSV with as many decimals
// as the factor has zeros), so that any reader gets the file's values and a new import offers the
// factor and stores the same lengths.
void TestPlacement::lengthsInTheFileUnits_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("written"); // the file the lengths are in
    QTest::addColumn<QStringList>("lengths");
    QTest::newRow("CSV") << QStringLiteral("out.csv") << QStringLiteral("out_edges.csv")
                         << QStringList{QStringLiteral("P1,P2,10.01,"),
                                        QStringLiteral("P2,P3,2.50,"),
                                        QStringLiteral("P1,P3,3.00,")};
    QTest::newRow("GeoJSON") << QStringLiteral("out.geojson") << QStringLiteral("out.geojson")
                             << QStringList{QStringLiteral(R"("length":10.01,)"),
                                            QStringLiteral(R"("length":2.5,)"),
                                            QStringLiteral(R"("length":3,)")};
}

void TestPlacement::lengthsInTheFileUnits() {
    QFETCH(QString, fileName);
    QFETCH(QString, written);
    QFETCH(QStringList, lengths);
    Fixture f;
    ProjectRows rows;
    rows.points = {{QStringLiteral("P1"), QStringLiteral("甲"), {}, 0, 0, false, false},
                   {QStringLiteral("P2"), QStringLiteral("乙"), {}, 300, 0, false, false},
                   {QStringLiteral("P3"), QStringLiteral("丙"), {}, 300, 400, false, false}};
    rows.edges = {{0, 1, 1001, 300, {}, {}}, {1, 2, 250, 400, {}, {}}, {0, 2, 300, 500, {}, {}}};
    rows.lengthFactor = 100;
    QVERIFY(replaceProject(f.db, ProjectId::User, rows));
    exportProject(f.db, ProjectId::User, f.dir.file(fileName));
    const QByteArray text = f.read(written);
    for (const QString& length : lengths)
        QVERIFY2(text.contains(length.toUtf8()), text.constData());

    ImportedGraph back = *readGraphFile(f.dir.file(fileName));
    QVERIFY(hasFractionalLengths(back));
    QCOMPARE(suggestedLengthFactor(back), 100);
    applyLengthFactor(back, suggestedLengthFactor(back), fileName);
    QVERIFY(storeImported(f.db, back));
    QList<int> stored;
    for (const EdgeRow& edge : f.user().edges)
        stored << edge.length.toInt();
    QCOMPARE(stored, (QList<int>{1001, 250, 300}));
    QCOMPARE(f.user().lengthFactor, 100);
}

// The place goes with the project: copied with it, gone when it is deleted or cleared.
void TestPlacement::placeFollowsTheProject() {
    Fixture f;
    f.write(QStringLiteral("r.osm"), R"(<osm version="0.6">
        <node id="1" lat="57.70" lon="11.97"/><node id="2" lat="57.69" lon="11.98"/>
        <way id="10"><nd ref="1"/><nd ref="2"/><tag k="highway" v="primary"/></way></osm>)");
    const ImportedGraph graph = *readGraphFile(f.dir.file(QStringLiteral("r.osm")));
    const std::optional<ProjectId> project =
        storeImportedAsProject(f.db, graph, QStringLiteral("路网"));
    QVERIFY(project);
    const QString place = placeOf(f.db, *project);
    QVERIFY2(place.startsWith(QLatin1String("lonlat v1 ")), qPrintable(place));
    const ProjectId copy = copyProject(f.db, *project, QStringLiteral("路网 副本"));
    QCOMPARE(readProject(f.db, copy).placement, place);
    deleteProject(f.db, *project);
    QCOMPARE(placeOf(f.db, *project), QString());
    QCOMPARE(placeOf(f.db, copy), place);

    QVERIFY(storeImported(f.db, graph));
    QCOMPARE(placeOf(f.db, ProjectId::User), place);
    clearProject(f.db, ProjectId::User);
    QCOMPARE(placeOf(f.db, ProjectId::User), QString());
    // A project drawn here has none.
    QCOMPARE(placeOf(f.db, ProjectId::Demonstration), QString());
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "tst_placement.moc"
