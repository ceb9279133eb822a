// A route told street by street: turns from the angle at each junction on a north-up canvas,
// streets merged along their edges and bends, distances in metres and kilometres.
#include "routedirections.h"

#include <QTest>
#include <cmath>
#include <numbers>

namespace {

// "x,y x,y ..." as canvas places.
std::vector<QPointF> placesOf(const QString& text) {
    std::vector<QPointF> places;
    for (const QString& pair : text.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(u',');
        places.emplace_back(xy[0].toDouble(), xy[1].toDouble());
    }
    return places;
}

// Each edge as "street|length|bends|b": the bends in the edge's stored order, "b" when the route
// walks the edge from its second point to its first.
std::vector<DirectionsEdge> edgesOf(const QStringList& list) {
    std::vector<DirectionsEdge> edges;
    for (const QString& item : list) {
        const QStringList parts = item.split(u'|');
        DirectionsEdge edge;
        edge.street = parts[0];
        edge.length = parts[1].toLongLong();
        for (const QPointF& bend : placesOf(parts.value(2)))
            edge.bends.push_back(bend.toPoint());
        edge.backward = parts.value(3) == QLatin1String("b");
        edges.push_back(edge);
    }
    return edges;
}

} // namespace

class TestRouteDirections : public QObject {
    Q_OBJECT

private slots:
    void turns_data();
    void turns();
    void distances_data();
    void distances();
    void directions_data();
    void directions();
};

void TestRouteDirections::turns_data() {
    QTest::addColumn<double>("angle"); // counter-clockwise on the map, from heading east
    QTest::addColumn<int>("turn");
    const QList<std::pair<double, Turn>> rows{
        {0, Turn::Straight},      {19, Turn::Straight},     {-19, Turn::Straight},
        {21, Turn::SlightLeft},   {-21, Turn::SlightRight}, {44, Turn::SlightLeft},
        {46, Turn::Left},         {90, Turn::Left},         {-90, Turn::Right},
        {134, Turn::Left},        {-134, Turn::Right},      {136, Turn::SharpLeft},
        {-160, Turn::SharpRight}, {169, Turn::SharpLeft},   {171, Turn::UTurn},
        {-171, Turn::UTurn},      {180, Turn::UTurn}};
    for (const auto& [angle, turn] : rows)
        QTest::addRow("%g degrees", angle) << angle << int(turn);
}

// The thresholds, both ways round; the canvas has y southwards, so a turn to the left on the map
// is a turn towards smaller y.
void TestRouteDirections::turns() {
    QFETCH(double, angle);
    QFETCH(int, turn);
    const double radians = angle * std::numbers::pi / 180;
    const QPointF leaving(std::cos(radians), -std::sin(radians));
    QCOMPARE(int(turnBetween(QPointF(10, 0), leaving * 10)), turn);
    // The same turn heading south: the angle is what counts, not the heading.
    const QPointF south(-leaving.y(), leaving.x());
    QCOMPARE(int(turnBetween(QPointF(0, 3), south * 3)), turn);
}

void TestRouteDirections::distances_data() {
    QTest::addColumn<double>("metres");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << 0.0 << QStringLiteral("0 米");
    QTest::newRow("metres rounded") << 349.6 << QStringLiteral("350 米");
    QTest::newRow("just under a kilometre") << 999.4 << QStringLiteral("999 米");
    QTest::newRow("rounds up to a kilometre") << 999.6 << QStringLiteral("1.0 千米");
    QTest::newRow("one decimal") << 1234.0 << QStringLiteral("1.2 千米");
    QTest::newRow("rounds up to ten") << 9960.0 << QStringLiteral("10 千米");
    QTest::newRow("whole kilometres") << 12400.0 << QStringLiteral("12 千米");
}

void TestRouteDirections::distances() {
    QFETCH(double, metres);
    QFETCH(QString, text);
    QCOMPARE(distanceText(metres), text);
}

void TestRouteDirections::directions_data() {
    QTest::addColumn<QString>("points");
    QTest::addColumn<QStringList>("edges");
    QTest::addColumn<int>("factor");
    QTest::addColumn<QStringList>("lines");

    const auto rows = [](std::initializer_list<const char*> texts) {
        QStringList list;
        for (const char* text : texts)
            list << QString::fromUtf8(text);
        return list;
    };
    QTest::newRow("straight on") << "0,0 100,0 200,5" << rows({"甲路|100", "乙路|100"}) << 1
                                 << rows({"从 A 出发，沿 甲路 向东 100 米", "直行进入 乙路 100 米",
                                          "到达 B"});
    QTest::newRow("east then south turns right")
        << "0,0 100,0 100,100" << rows({"甲路|100", "乙路|100"}) << 1
        << rows({"从 A 出发，沿 甲路 向东 100 米", "右转进入 乙路 100 米", "到达 B"});
    QTest::newRow("east then north turns left")
        << "0,0 100,0 100,-100" << rows({"甲路|100", "乙路|100"}) << 1
        << rows({"从 A 出发，沿 甲路 向东 100 米", "左转进入 乙路 100 米", "到达 B"});
    QTest::newRow("slight turns") << "0,0 0,-100 -40,-200 0,-300"
                                  << rows({"甲路|100", "乙路|108", "丙路|108"}) << 1
                                  << rows({"从 A 出发，沿 甲路 向北 100 米",
                                           "稍向左进入 乙路 108 米", "稍向右进入 丙路 108 米",
                                           "到达 B"});
    QTest::newRow("sharp right") << "0,0 100,0 20,60" << rows({"甲路|100", "乙路|100"}) << 1
                                 << rows({"从 A 出发，沿 甲路 向东 100 米",
                                          "向右急转进入 乙路 100 米", "到达 B"});
    QTest::newRow("U-turns") << "0,0 100,0 0,2 100,4" << rows({"甲路|100", "乙路|100", "乙路|100"})
                             << 1
                             << rows({"从 A 出发，沿 甲路 向东 100 米", "掉头进入 乙路 100 米",
                                      "掉头，沿 乙路 100 米", "到达 B"});
    QTest::newRow("street changes name, lengths of the file")
        << "0,0 0,-350 1200,-350" << rows({"X 路|35000", "Y 路|120000"}) << 100
        << rows({"从 A 出发，沿 X 路 向北 350 米", "右转进入 Y 路 1.2 千米", "到达 B"});
    // Edge 1 bends from east to south inside itself; edge 3 is walked against its stored order,
    // so its bends are met last first: west, then south, then east to its end.
    QTest::newRow("a street through several edges with bends")
        << "0,0 100,100 100,200 200,300"
        << rows({"甲路|200|100,0", "甲路|100|100,150", "乙路|300|50,300 50,200|b"}) << 1
        << rows({"从 A 出发，沿 甲路 向东 300 米", "右转进入 乙路 300 米", "到达 B"});
    // Arriving along its last bend (eastwards), not along the line between its points.
    QTest::newRow("the last bend gives the arrival")
        << "0,0 100,100 200,100" << rows({"甲路|200|0,100", "乙路|100"}) << 1
        << rows({"从 A 出发，沿 甲路 向南 200 米", "直行进入 乙路 100 米", "到达 B"});
    QTest::newRow("roads without a name")
        << "0,0 100,0 200,0 200,100" << rows({"|100", " |100", "|100"}) << 1
        << rows({"从 A 出发，沿 无名道路 向东 200 米", "右转进入 无名道路 100 米", "到达 B"});
    QTest::newRow("a named street turning at a junction stays one step")
        << "0,0 100,0 100,100" << rows({"甲路|100", "甲路|100"}) << 1
        << rows({"从 A 出发，沿 甲路 向东 200 米", "到达 B"});
    QTest::newRow("one point") << "5,5" << QStringList() << 1 << rows({"起点就是终点：A"});
}

void TestRouteDirections::directions() {
    QFETCH(QString, points);
    QFETCH(QStringList, edges);
    QFETCH(int, factor);
    QFETCH(QStringList, lines);
    DirectionsRoute route;
    route.from = QStringLiteral("A");
    route.to = QStringLiteral("B");
    route.points = placesOf(points);
    route.edges = edgesOf(edges);
    route.factor = factor;
    QCOMPARE(directionLines(route), lines);
}

QTEST_GUILESS_MAIN(TestRouteDirections)
#include "tst_routedirections.moc"
