// The topology drawing and the computed edge lengths, driven through the main window.
#include "dataset.h"
#include "drawingitems.h"
#include "lineitem.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <functional>

namespace {

template <typename T> T* control(TForm1& form, const char* name) {
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// A main window on a fresh store, with the user project (still empty) current.
struct Fixture {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form{&dialogs};

    void sql(const QString& statement, const QVariantList& values = {}) {
        form.ADOConnection1.exec(statement, values);
    }
    void point(const QString& code, const QVariant& x, const QVariant& y,
               const QVariant& name = QVariant(), bool begin = false, bool end = false,
               int project = 1) {
        sql(QStringLiteral("insert into points (dprid, Pcode, Pname, Px, Py, isbegin, isend)"
                           " values (?, ?, ?, ?, ?, ?, ?)"),
            {project, code, name, x, y, begin, end});
    }
    void edge(const QString& code1, const QString& code2, bool connected,
              const QVariant& length = QVariant(), int project = 1) {
        sql(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Relation, length)"
                           " values (?, ?, ?, ?, ?, ?)"),
            {project, code1 + code2, code1, code2, connected, length});
    }
    QVariant lengthCal(const QString& ecode, int project = 1) {
        DataSet query(form.ADOConnection1);
        query.open(QStringLiteral("select lengthCal from edges where Ecode=? and dprid=?"),
                   {ecode, project});
        return query.value(QStringLiteral("lengthCal"));
    }
    void refresh() { control<QPushButton>(form, "Button3")->click(); }
    void computedMode() { control<QRadioButton>(form, "RadioButton3")->setChecked(true); }
    void handEnteredMode() { control<QRadioButton>(form, "RadioButton4")->setChecked(true); }

    TopologyDrawing& drawing() { return form.drawing(); }
    QGraphicsScene* scene() { return control<QGraphicsView>(form, "ScrollBox1")->scene(); }
    PointItem* circle(const QString& name) {
        return drawn_cast<PointItem>(drawing().findItem(name));
    }
    LabelItem* label(const QString& name) {
        return drawn_cast<LabelItem>(drawing().findItem(name));
    }
    QList<LabelItem*> labels() {
        QList<LabelItem*> all;
        for (const std::unique_ptr<DrawnItem>& item : drawing().items())
            if (auto* l = drawn_cast<LabelItem>(item.get()))
                all << l;
        return all;
    }
};

QColor defaultLineColour() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

} // namespace

class TestView : public QObject {
    Q_OBJECT

private slots:
    void computedLengths_data();
    void computedLengths();
    void computedLengthsByCodeAndOnlyInComputedMode();
    void computedLengthsKeptWhenAnUpdateFails();
    void geometry_data();
    void geometry();
    void missingEndStandsAtTheOrigin();
    void pointColours_data();
    void pointColours();
    void whatIsDrawnAndRedrawn();
    void hintsFollowStackingAndPointerBand();
    void labelSwitch();
    void refreshUndoesRouteMarking();
    void badNamesEndTheRefreshOnly_data();
    void badNamesEndTheRefreshOnly();
    void paintedAtEachScale();
    void placeIndexFollowsEdits();
};

void TestView::computedLengths_data() {
    QTest::addColumn<QVariantList>("first");  // x, y of P1
    QTest::addColumn<QVariantList>("second"); // x, y of P2; empty: no such point
    QTest::addColumn<int>("expected");
    QTest::newRow("3-4-5") << QVariantList{0, 0} << QVariantList{3, 4} << 5;
    QTest::newRow("truncated, not rounded") << QVariantList{0, 0} << QVariantList{7, 7} << 9;
    QTest::newRow("unit diagonal") << QVariantList{10, 10} << QVariantList{11, 11} << 1;
    QTest::newRow("same place") << QVariantList{40, 40} << QVariantList{40, 40} << 0;
    QTest::newRow("ends swapped") << QVariantList{3, 4} << QVariantList{0, 0} << 5;
    QTest::newRow("missing point counts as origin") << QVariantList{30, 40} << QVariantList{} << 50;
    QTest::newRow("empty coordinates count as 0")
        << QVariantList{QVariant(), QVariant()} << QVariantList{6, 8} << 10;
}

void TestView::computedLengths() {
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(int, expected);
    Fixture f;
    f.point(QStringLiteral("P1"), first.at(0), first.at(1));
    if (!second.isEmpty())
        f.point(QStringLiteral("P2"), second.at(0), second.at(1));
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 999);

    f.computedMode(); // redraws, computing the lengths first
    QCOMPARE(f.lengthCal(QStringLiteral("P1P2")).toInt(), expected);
    LineItem* line = f.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(line);
    QCOMPARE(line->hint(), QString::number(expected));
    QCOMPARE(f.label(QStringLiteral("MP1P2"))->text(), QString::number(expected));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestView::computedLengthsByCodeAndOnlyInComputedMode() {
    Fixture f;
    f.point(QStringLiteral("P1"), 0, 0);
    f.point(QStringLiteral("P2"), 3, 4);
    f.point(QStringLiteral("P3"), 100, 0);
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 7);
    f.edge(QStringLiteral("P1"), QStringLiteral("P3"), false, 8);
    f.sql(QStringLiteral("update edges set lengthCal=77 where dprid=1 and Ecode='P1P3'"));
    const QVariant demoP2P3 = f.lengthCal(QStringLiteral("P2P3"), 2);

    f.computedMode();
    QCOMPARE(f.lengthCal(QStringLiteral("P1P2")).toInt(), 5);
    // The demonstration project's edge of the same code takes the user project's length.
    QCOMPARE(f.lengthCal(QStringLiteral("P1P2"), 2).toInt(), 5);
    // Unconnected edges and codes the user project does not connect keep their values.
    QCOMPARE(f.lengthCal(QStringLiteral("P1P3")).toInt(), 77);
    QCOMPARE(f.lengthCal(QStringLiteral("P2P3"), 2), demoP2P3);

    // In the hand-entered mode the refresh writes nothing and shows `length`.
    f.sql(QStringLiteral("update edges set lengthCal=99"));
    f.handEnteredMode();
    f.refresh();
    QCOMPARE(f.lengthCal(QStringLiteral("P1P2")).toInt(), 99);
    QCOMPARE(f.lengthCal(QStringLiteral("P1P2"), 2).toInt(), 99);
    QCOMPARE(f.drawing().findLine(QStringLiteral("P1P2"))->hint(), QStringLiteral("7"));
    QVERIFY(f.dialogs.messages.isEmpty());
}

// A failing update ends the computation with its message; the lengths written before it stay,
// stored for every connection, and no transaction is left open.
void TestView::computedLengthsKeptWhenAnUpdateFails() {
    Fixture f;
    f.point(QStringLiteral("P1"), 0, 0);
    f.point(QStringLiteral("P2"), 3, 4);
    f.point(QStringLiteral("P3"), 6, 8);
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 7);
    f.edge(QStringLiteral("P2"), QStringLiteral("P3"), true, 7);
    refuseInStore(f.form.ADOConnection1, QStringLiteral("edges"),
                  QStringLiteral("update of lengthCal"), QStringLiteral("locked"),
                  QStringLiteral("new.Ecode='P2P3'"));
    f.computedMode();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(tellsStoreError(f.dialogs.messages[0], QStringLiteral("locked")),
             qPrintable(f.dialogs.messages[0]));

    Database other(f.dir.store());
    other.open();
    DataSet query(other);
    query.open(QStringLiteral("select lengthCal from edges where dprid=1 order by id"));
    // The length before the failed one is kept, on either engine.
    QCOMPARE(query.integer(QStringLiteral("lengthCal")), 5);
    query.next();
    QVERIFY(query.value(QStringLiteral("lengthCal")).isNull());
    Transaction transaction(f.form.ADOConnection1); // throws while one is still open
    transaction.commit();
}

void TestView::geometry_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<int>("slope");
    QTest::addColumn<QPoint>("labelAt");
    const int down = LineItem::lsDown;
    const int up = LineItem::lsUp;
    QTest::newRow("down-right") << QPoint(10, 10) << QPoint(50, 40) << QRect(10, 10, 40, 30) << down
                                << QPoint(30, 25);
    QTest::newRow("up-right") << QPoint(10, 40) << QPoint(50, 10) << QRect(10, 10, 40, 30) << up
                              << QPoint(30, 25);
    QTest::newRow("up-left") << QPoint(50, 40) << QPoint(10, 10) << QRect(10, 10, 40, 30) << down
                             << QPoint(30, 25);
    QTest::newRow("down-left") << QPoint(50, 10) << QPoint(10, 40) << QRect(10, 10, 40, 30) << up
                               << QPoint(30, 25);
    QTest::newRow("vertical") << QPoint(20, 60) << QPoint(20, 10) << QRect(20, 10, 1, 50) << down
                              << QPoint(20, 35);
    QTest::newRow("horizontal") << QPoint(70, 30) << QPoint(10, 30) << QRect(10, 30, 60, 1) << down
                                << QPoint(40, 30);
    QTest::newRow("41 wide, point at 100,50")
        << QPoint(100, 50) << QPoint(141, 81) << QRect(100, 50, 41, 31) << down << QPoint(120, 65);
    QTest::newRow("same place") << QPoint(30, 30) << QPoint(30, 30) << QRect(30, 30, 1, 1) << down
                                << QPoint(30, 30);
}

void TestView::geometry() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    QFETCH(QRect, bounds);
    QFETCH(int, slope);
    QFETCH(QPoint, labelAt);
    Fixture f;
    f.point(QStringLiteral("P1"), from.x(), from.y(), QStringLiteral("A"));
    f.point(QStringLiteral("P2"), to.x(), to.y(), QStringLiteral("B"));
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 12);
    f.refresh();

    const QPoint ends[] = {from, to};
    for (int i = 0; i < 2; ++i) {
        const QString code = QStringLiteral("P%1").arg(i + 1);
        PointItem* circle = f.circle(code);
        QVERIFY(circle);
        QCOMPARE(circle->pos(), QPointF(ends[i] - QPoint(5, 5)));
        QCOMPARE(circle->boundingRect(), QRectF(0, 0, 10, 10));
        QCOMPARE(f.label(QLatin1Char('M') + code)->pos(), QPointF(ends[i] + QPoint(5, -5)));
    }

    LineItem* line = f.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(line);
    QCOMPARE(line->bounds(), bounds);
    QCOMPARE(int(line->LineSlope()), slope);
    QCOMPARE(line->LineWidth(), 2);
    QCOMPARE(line->ArrowLength(), 0);
    QCOMPARE(f.label(QStringLiteral("MP1P2"))->pos(), QPointF(labelAt));
    // The stroke runs exactly from one point's centre to the other's, flat along a side of 1.
    QLineF stroke = line->sceneStroke();
    if (stroke.p1() != QPointF(from))
        stroke = QLineF(stroke.p2(), stroke.p1());
    QCOMPARE(stroke, QLineF(from, to));
}

// An edge's end that is no point of the project stands at (0, 0), although the demonstration
// project has a point of that code.
void TestView::missingEndStandsAtTheOrigin() {
    Fixture f;
    f.point(QStringLiteral("P1"), 100, 50);
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 12);
    f.refresh();
    const LineItem* line = f.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(line);
    QCOMPARE(line->bounds(), QRect(0, 0, 100, 50));
    QCOMPARE(int(line->LineSlope()), int(LineItem::lsDown));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestView::pointColours_data() {
    QTest::addColumn<bool>("begin");
    QTest::addColumn<bool>("end");
    QTest::addColumn<QColor>("fill");
    QTest::newRow("neither") << false << false << QColor(Qt::white);
    QTest::newRow("start") << true << false << QColor(255, 0, 0);
    QTest::newRow("end") << false << true << QColor(0, 0, 255);
    QTest::newRow("both: end wins") << true << true << QColor(0, 0, 255);
}

void TestView::pointColours() {
    QFETCH(bool, begin);
    QFETCH(bool, end);
    QFETCH(QColor, fill);
    Fixture f;
    f.point(QStringLiteral("P1"), 50, 50, QStringLiteral("A"), begin, end);
    f.refresh();
    QCOMPARE(f.circle(QStringLiteral("P1"))->fillColor(), fill);
}

void TestView::whatIsDrawnAndRedrawn() {
    Fixture f;
    f.point(QStringLiteral("P1"), 0, 0, QStringLiteral("甲"));
    f.point(QStringLiteral("P2"), 800, 600, QStringLiteral("乙"));
    f.point(QStringLiteral("P3"), 100, 50, QStringLiteral("丙"));
    f.point(QStringLiteral("P4"), 300, 300); // isolated, no name
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 12);
    f.edge(QStringLiteral("P1"), QStringLiteral("P3"), false, 8);
    f.edge(QStringLiteral("P2"), QStringLiteral("P3"), true); // no length
    QSignalSpy redraws(&f.form, &TForm1::refreshed);

    for (int run = 0; run < 2; ++run) {
        f.refresh();
        QCOMPARE(redraws.count(), run + 1);
        // 4 circles, 4 point labels, 2 lines, 2 edge labels: nothing of the demonstration
        // project, nothing of an unconnected edge, nothing left from the run before.
        QCOMPARE(f.drawing().items().size(), size_t(12));
        QVERIFY(f.circle(QStringLiteral("P4")));
        QVERIFY(!f.drawing().findItem(QStringLiteral("P1P3")));
        QVERIFY(!f.drawing().findItem(QStringLiteral("MP1P3")));

        QCOMPARE(f.circle(QStringLiteral("P1"))->hint(), QStringLiteral("甲"));
        QCOMPARE(f.label(QStringLiteral("MP1"))->text(), QStringLiteral("甲"));
        QCOMPARE(f.circle(QStringLiteral("P4"))->hint(), QString());
        QCOMPARE(f.label(QStringLiteral("MP4"))->text(), QStringLiteral("MP4"));
        QCOMPARE(f.drawing().findLine(QStringLiteral("P1P2"))->hint(), QStringLiteral("12"));
        QCOMPARE(f.label(QStringLiteral("MP1P2"))->text(), QStringLiteral("12"));
        QCOMPARE(f.drawing().findLine(QStringLiteral("P2P3"))->hint(), QString());
        QCOMPARE(f.label(QStringLiteral("MP2P3"))->text(), QStringLiteral("MP2P3"));
        // Found by name without regard to case.
        QCOMPARE(f.drawing().findLine(QStringLiteral("p1p2")),
                 f.drawing().findLine(QStringLiteral("P1P2")));

        // The canvas starts at its top-left corner and reaches the drawing's far edges.
        const QRectF rect = f.scene()->sceneRect();
        QCOMPARE(rect.topLeft(), QPointF(0, 0));
        QVERIFY(rect.right() >= 805 && rect.bottom() >= 605);
    }

    // The later items lie over the earlier ones.
    const auto topmostAt = [&f](const QPointF& at) {
        return f.drawing().itemsAt(QRectF(at, QSizeF())).front();
    };
    LabelItem* label = f.label(QStringLiteral("MP1P2"));
    QCOMPARE(topmostAt(label->sceneBoundingRect().center()), label);
    QCOMPARE(topmostAt(QPointF(2, 2)), f.drawing().findLine(QStringLiteral("P1P2")));

    // Emptied project: an empty canvas.
    f.sql(QStringLiteral("delete from points where dprid=1"));
    f.sql(QStringLiteral("delete from edges where dprid=1"));
    f.refresh();
    QVERIFY(f.drawing().items().empty());
    QCOMPARE(f.scene()->sceneRect(), QRectF(0, 0, 0, 0));
    QVERIFY(f.dialogs.messages.isEmpty());
}

void TestView::hintsFollowStackingAndPointerBand() {
    Fixture f;
    f.point(QStringLiteral("P1"), 10, 100, QStringLiteral("甲"));
    f.point(QStringLiteral("P2"), 110, 100, QStringLiteral("乙"));
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 12);
    f.refresh();
    TopologyDrawing& d = f.drawing();
    QCOMPARE(d.hintAt({40, 103.5}), QStringLiteral("12")); // within 4 pixels of the stroke
    QCOMPARE(d.hintAt({40, 96.5}), QStringLiteral("12"));
    QCOMPARE(d.hintAt({40, 104.5}), QString()); // beyond the band
    QCOMPARE(d.hintAt({40, 95.5}), QString());
    QCOMPARE(d.hintAt({7, 97}), QStringLiteral("甲"));   // circle, left of the line's end
    QCOMPARE(d.hintAt({12, 100}), QStringLiteral("12")); // the line lies over the circle
    QCOMPARE(d.hintAt({62, 103}), QString());            // the label lies over the line
    control<QCheckBox>(f.form, "CheckBox1")->setChecked(false);
    QCOMPARE(d.hintAt({62, 103}), QStringLiteral("12")); // hidden labels let it through
}

void TestView::labelSwitch() {
    Fixture f;
    f.point(QStringLiteral("P1"), 10, 10, QStringLiteral("A"));
    f.point(QStringLiteral("P2"), 50, 50, QStringLiteral("B"));
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 3);
    f.refresh();
    auto* box = control<QCheckBox>(f.form, "CheckBox1");
    const auto visibleLabels = [&f] {
        int n = 0;
        for (LabelItem* label : f.labels())
            n += label->isVisible();
        return n;
    };
    QCOMPARE(f.labels().size(), 3);
    QCOMPARE(visibleLabels(), 3);

    box->setChecked(false);
    QCOMPARE(visibleLabels(), 0);
    QVERIFY(f.circle(QStringLiteral("P1"))->isVisible());
    QVERIFY(f.drawing().findLine(QStringLiteral("P1P2"))->isVisible());

    f.refresh(); // new labels show although the box stays unticked
    QVERIFY(!box->isChecked());
    QCOMPARE(visibleLabels(), 3);
    box->setChecked(true);
    QCOMPARE(visibleLabels(), 3);
    box->setChecked(false);
    QCOMPARE(visibleLabels(), 0);
}

void TestView::refreshUndoesRouteMarking() {
    Fixture f;
    f.point(QStringLiteral("P1"), 10, 10);
    f.point(QStringLiteral("P2"), 50, 50);
    f.point(QStringLiteral("P3"), 90, 10);
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 3);
    f.edge(QStringLiteral("P2"), QStringLiteral("P3"), true, 4);
    f.refresh();
    for (const char* code : {"p1p2", "P2p3"}) {
        LineItem* line = f.drawing().findLine(QString::fromLatin1(code));
        QVERIFY(line);
        QCOMPARE(line->LineColor(), defaultLineColour());
        line->setLineWidth(4);
        line->setLineColor(QColor(255, 0, 0));
    }
    QVERIFY(!f.drawing().findLine(QStringLiteral("P1"))); // a circle is no line
    QVERIFY(!f.drawing().findLine(QStringLiteral("P1P3")));

    f.refresh();
    for (const char* code : {"P1P2", "P2P3"}) {
        LineItem* line = f.drawing().findLine(QString::fromLatin1(code));
        QCOMPARE(line->LineWidth(), 2);
        QCOMPARE(line->LineColor(), defaultLineColour());
    }
}

void TestView::badNamesEndTheRefreshOnly_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("code");
    QTest::newRow("point code taken") << QStringLiteral("points") << QStringLiteral("P2");
    QTest::newRow("taken in another case") << QStringLiteral("points") << QStringLiteral("p1");
    QTest::newRow("taken by a window control")
        << QStringLiteral("points") << QStringLiteral("Panel1");
    QTest::newRow("leading digit") << QStringLiteral("points") << QStringLiteral("1P");
    QTest::newRow("blank inside") << QStringLiteral("points") << QStringLiteral("P 9");
    QTest::newRow("not ASCII") << QStringLiteral("points") << QStringLiteral("P九");
    QTest::newRow("empty") << QStringLiteral("points") << QString();
    QTest::newRow("edge code taken") << QStringLiteral("edges") << QStringLiteral("P1P2");
    QTest::newRow("edge code a point's") << QStringLiteral("edges") << QStringLiteral("P1");
}

void TestView::badNamesEndTheRefreshOnly() {
    QFETCH(QString, table);
    QFETCH(QString, code);
    Fixture f;
    f.point(QStringLiteral("P1"), 10, 10);
    f.point(QStringLiteral("P2"), 50, 50);
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 3);
    if (table == QLatin1String("points"))
        f.point(code, 90, 90);
    else
        f.sql(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Relation, length)"
                             " values (1, ?, 'P1', 'P2', TRUE, 5)"),
              {code});
    QSignalSpy redraws(&f.form, &TForm1::refreshed);

    for (int run = 1; run <= 2; ++run) { // the second run clears what the first one left
        f.refresh();
        QCOMPARE(f.dialogs.messages.size(), run);
        QVERIFY2(code.isEmpty() || f.dialogs.messages.last().contains(code),
                 qPrintable(f.dialogs.messages.last()));
        QCOMPARE(redraws.count(), 0);
    }

    f.sql(QStringLiteral("delete from %1 where id=(select max(id) from %1)").arg(table));
    f.refresh();
    QCOMPARE(f.dialogs.messages.size(), 2);
    QCOMPARE(redraws.count(), 1);
    QCOMPARE(f.drawing().items().size(), size_t(6));
    QVERIFY(f.drawing().findLine(QStringLiteral("P1P2")));
}

namespace {

// The scene painted at `scale` onto white.
QImage painted(QGraphicsScene& scene, const QRectF& source, qreal scale) {
    QImage image((source.size() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), source);
    return image;
}

bool anyPixel(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

bool isDark(QRgb pixel) {
    return qGray(pixel) < 100;
}

bool isRed(QRgb pixel) {
    return qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60;
}

bool isBlack(QRgb pixel) {
    return isDark(pixel) && !isRed(pixel);
}

} // namespace

// Circles under lines, a label over its line, a route's line red and thick; far out, circles and
// labels too small to be seen are left out, lines are not, and a picture keeps everything.
void TestView::paintedAtEachScale() {
    TopologyDrawing drawing(QFont(QStringLiteral("Sans"), 8));
    drawing.setPoint(QStringLiteral("P1"), QStringLiteral("甲"), 100, 100, true, false, true);
    drawing.setPoint(QStringLiteral("P2"), QStringLiteral("乙"), 500, 100, false, true, true);
    drawing.setPoint(QStringLiteral("P3"), QString(), 300, 400, false, false, true); // alone
    drawing.setEdge(QStringLiteral("P1P2"), 100, 100, 500, 100, QStringLiteral("400"), true);
    const QRectF source(0, 0, 600, 500);

    QImage full = painted(*drawing.scene(), source, 1);
    QVERIFY(anyPixel(full, {96, 96, 3, 3}, isRed));         // the start's fill
    QVERIFY(isDark(full.pixel(200, 100)));                  // the line
    QVERIFY(isDark(full.pixel(100, 100)));                  // the line over the circle
    QVERIFY(anyPixel(full, {300, 100, 60, 14}, isDark));    // its label beside its middle
    QVERIFY(anyPixel(full, {295, 395, 10, 10}, isDark));    // the lone circle
    QVERIFY(!anyPixel(full, {150, 200, 100, 100}, isDark)); // nothing elsewhere

    LineItem* line = drawing.findLine(QStringLiteral("P1P2"));
    line->setLineWidth(4);
    line->setLineColor(QColor(255, 0, 0));
    full = painted(*drawing.scene(), source, 1);
    QVERIFY(isRed(full.pixel(200, 98)) && isRed(full.pixel(200, 101)));
    QVERIFY(!isRed(full.pixel(200, 104)));

    const QImage far = painted(*drawing.scene(), source, 0.2);
    QVERIFY(anyPixel(far, {38, 19, 4, 3}, isRed));     // the line
    QVERIFY(!anyPixel(far, {55, 75, 10, 10}, isDark)); // the lone circle, too small
    QVERIFY(!anyPixel(far, {60, 17, 15, 6}, isBlack)); // the label, too small
    drawing.setFullDetail(true);
    QVERIFY(anyPixel(painted(*drawing.scene(), source, 0.2), {55, 75, 10, 10}, isDark));
}

// After every kind of single edit, the look-up by place finds what a scan of every element finds,
// the topmost first, and the paint shows what a paint from a fresh copy of the elements shows.
void TestView::placeIndexFollowsEdits() {
    TopologyDrawing drawing(QFont(QStringLiteral("Sans"), 8));
    QRandomGenerator random(11);
    const auto code = [](int i) { return QStringLiteral("P%1").arg(i); };
    const auto place = [&] { return QPoint(random.bounded(400), random.bounded(300)); };
    std::vector<QPoint> at(30);
    for (int i = 1; i < 30; ++i) {
        at[size_t(i)] = place();
        drawing.setPoint(code(i), code(i), at[size_t(i)].x(), at[size_t(i)].y(), false, false,
                         true);
    }
    const auto scanned = [&](const QRectF& rect) {
        std::vector<DrawnItem*> found;
        for (const std::unique_ptr<DrawnItem>& item : drawing.items())
            if (item->isVisible() && item->hits(rect))
                found.insert(found.begin(), item.get());
        return found;
    };
    const auto agree = [&] {
        for (int probe = 0; probe < 60; ++probe) {
            const QPointF corner(random.bounded(420.0) - 10, random.bounded(320.0) - 10);
            const QRectF rect(corner, probe % 2 ? QSizeF(random.bounded(20.0), 8) : QSizeF());
            if (drawing.itemsAt(rect) != scanned(rect))
                return false;
        }
        return true;
    };
    bool labels = true;
    const QRectF canvas(-10, -10, 440, 330);
    QVERIFY(agree()); // the index made when first asked for
    for (int step = 0; step < 300; ++step) {
        const int a = 1 + random.bounded(29);
        const int b = 1 + random.bounded(29);
        const QString ecode = code(std::min(a, b)) + code(std::max(a, b));
        const int edit = random.bounded(25);
        if (edit < 6) {
            at[size_t(a)] = place();
            drawing.placePoint(code(a), at[size_t(a)].x(), at[size_t(a)].y());
        } else if (edit < 13) {
            if (a != b && drawing.pointPosition(code(a)) && drawing.pointPosition(code(b)))
                drawing.setEdge(ecode, at[size_t(std::min(a, b))].x(),
                                at[size_t(std::min(a, b))].y(), at[size_t(std::max(a, b))].x(),
                                at[size_t(std::max(a, b))].y(), QString::number(step), labels);
        } else if (edit < 17) {
            drawing.removeEdge(ecode);
        } else if (edit < 21) {
            if (drawing.pointPosition(code(a)))
                drawing.removePoint(code(a));
            else
                drawing.setPoint(code(a), QString(), at[size_t(a)].x(), at[size_t(a)].y(), false,
                                 false, labels);
        } else if (edit < 24) {
            if (LineItem* line = drawing.linesAt(code(a)).value(0)) { // marked as a route's
                line->setLineWidth(4);
                line->setLineColor(QColor(255, 0, 0));
            }
        } else {
            labels = !labels;
            drawing.setLabelsVisible(labels);
        }
        QVERIFY2(agree(), qPrintable(QStringLiteral("after step %1").arg(step)));
        if (step % 25 == 24) {
            const QImage kept = painted(*drawing.scene(), canvas, 1);
            drawing.setLabelsVisible(labels); // the paint's copy of the elements made anew
            QVERIFY2(kept == painted(*drawing.scene(), canvas, 1),
                     qPrintable(QStringLiteral("after step %1").arg(step)));
        }
    }
}

QTEST_MAIN(TestView)
#include "tst_view.moc"
