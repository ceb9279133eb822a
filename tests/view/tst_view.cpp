// The topology drawing and the computed edge lengths, driven through the main window.
#include "commanderror.h"
#include "dataset.h"
#include "drawingitems.h"
#include "drawinglayer.h"
#include "lineitem.h"
#include "nameregistry.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QCheckBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <functional>
#include <tuple>

namespace {

// The look-up needs both the object name and the type T to match, so a renamed control or one
// changed to another class ends the run here. qFatal aborts, so callers use the result without a
// null check.
template <typename T> T* control(TForm1& form, const char* name) {
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// A main window on a fresh store, with the user project (still empty) current.
struct Fixture {
    // The order of the members matters: the form takes the address of the dialogs, so they must be
    // built before it. Destruction runs the other way, so the form is gone before the dialogs it
    // points to and before the directory.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form{&dialogs};

    // The values are bound to the question marks in order, so the list must follow the order of
    // the placeholders in the statement.
    void sql(const QString& statement, const QVariantList& values = {}) {
        form.ADOConnection1.exec(statement, values);
    }
    // Coordinates and name are variants so that a test can store NULL by passing an empty
    // QVariant, which an int or a string could not express. Project 1 is the user's; the
    // demonstration project is 2.
    void point(const QString& code, const QVariant& x, const QVariant& y,
               const QVariant& name = QVariant(), bool begin = false, bool end = false,
               int project = 1) {
        sql(QStringLiteral("insert into points (dprid, Pcode, Pname, Px, Py, isbegin, isend)"
                           " values (?, ?, ?, ?, ?, ?, ?)"),
            {project, code, name, x, y, begin, end});
    }
    // The edge code is the two point codes joined, so P1 and P2 give P1P2, and its label on the
    // drawing is found as MP1P2. A length left out is stored as NULL, not as 0. Neither point has
    // to exist, which some tests rely on.
    void edge(const QString& code1, const QString& code2, bool connected,
              const QVariant& length = QVariant(), int project = 1) {
        sql(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Relation, length)"
                           " values (?, ?, ?, ?, ?, ?)"),
            {project, code1 + code2, code1, code2, connected, length});
    }
    // Reads the stored value afresh on each call, so it shows what the form has written and not
    // what the drawing holds. The variant is returned as it is, because a length never computed
    // (NULL) must stay distinct from 0.
    QVariant lengthCal(const QString& ecode, int project = 1) {
        DataSet query(form.ADOConnection1);
        query.open(QStringLiteral("select lengthCal from edges where Ecode=? and dprid=?"),
                   {ecode, project});
        return query.value(QStringLiteral("lengthCal"));
    }
    // click() runs the connected slots before it returns, so the new drawing can be examined on
    // the next line. That also means a refresh that shows a progress window keeps the caller
    // waiting until it ends.
    void refresh() { control<QPushButton>(form, "Button3")->click(); }
    // setChecked emits toggled, and just when the state changes; it does not emit clicked. Setting
    // a mode that is already set therefore triggers nothing, and a test that wants another drawing
    // in the same mode calls refresh().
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
    // `count` points P1, P2, ... of project 1 on a grid of `columns` a row, 10 pixels apart, each
    // joined to the next one in its row by a connected edge of length 3.
    void grid(int count, int columns) {
        // With 30 columns, point 31 has (31-1)%30*10+5 = 5 across and (31-1)/30*10+5 = 15 down, so
        // it opens the second row. The division must be a whole-number one, hence the integers
        // bound for the columns. The list gives the count once and the columns twice, in the order
        // of the placeholders.
        sql(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<?)"
                           " insert into points (dprid, Pcode, Pname, Px, Py)"
                           " select 1, 'P' || i, 'N' || i, (i-1)%?*10+5, (i-1)/?*10+5 from n"),
            {count, columns, columns});
        // Neighbours are paired by consecutive ids, which relies on the points having been
        // inserted in one go and numbered without gaps. Comparing Py drops the pair across a row's
        // end: with 30 columns P30 lies at height 5 and P31 at 15. For 700 points that leaves 23 *
        // 29 + 9 = 676 edges. The length of 3 differs from the distance of 10, so a hand-entered
        // length can be told from a computed one.
        sql(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Relation, length)"
                           " select 1, a.Pcode || b.Pcode, a.Pcode, b.Pcode, TRUE, 3"
                           " from points as a join points as b on b.id=a.id+1"
                           " where a.dprid=1 and b.dprid=1 and a.Py=b.Py"));
    }
    // The statement must name its result n, since the value is read by that column name.
    qint64 count(const QString& sqlText) {
        DataSet query(form.ADOConnection1);
        query.open(sqlText);
        return query.integer64(QStringLiteral("n"));
    }
    // The drawing owns the items, and a refresh replaces them. The pointers returned here, like
    // those from circle() and label(), must not be kept across a refresh; fetch them again
    // instead.
    QList<LabelItem*> labels() {
        QList<LabelItem*> all;
        for (const std::unique_ptr<DrawnItem>& item : drawing().items())
            if (auto* l = drawn_cast<LabelItem>(item.get()))
                all << l;
        return all;
    }
};

// Taken from the palette at run time, so the comparison holds under a dark theme as well as a
// light one.
QColor defaultLineColour() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

} // namespace

// Qt Test finds the tests through the private slots, so a function not declared there is not run.
// A slot ending in _data fills a table, and the slot of the same name without the ending then runs
// once for each row, fetching its columns by name. The tests that use the main window build their
// own Fixture inside the function, so no row sees the store or window of another; the painting,
// index and registry tests work on objects made without a window.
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
    void drawingReportsAndCancels_data();
    void drawingReportsAndCancels();
    void cancelledRefreshTellsHowToDraw();
    void namesFoundAfterManyRemovals();
    void strokeFollowsBounds_data();
    void strokeFollowsBounds();
    void onewayLineKnowsItsDirection_data();
    void onewayLineKnowsItsDirection();
    void arrowheadAtEveryZoom();
};

// An empty list for the second point means that P2 is not stored at all, while a list of two empty
// variants stores the point with NULL coordinates. Both are expected to count as 0, 0, by
// different ways.
void TestView::computedLengths_data() {
    QTest::addColumn<QVariantList>("first");  // x, y of P1
    QTest::addColumn<QVariantList>("second"); // x, y of P2; empty: no such point
    QTest::addColumn<int>("expected");
    QTest::newRow("3-4-5") << QVariantList{0, 0} << QVariantList{3, 4} << 5;
    // The distance is the root of 98, about 9.9: cutting gives 9 where rounding would give 10. The
    // unit diagonal below, 1.41, would give 1 either way.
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
    // The edge is stored below whether or not P2 exists, which is how the row with the missing
    // point comes about.
    if (!second.isEmpty())
        f.point(QStringLiteral("P2"), second.at(0), second.at(1));
    // No row expects 999, so if the hand-entered length were shown or copied, the comparisons
    // below would fail.
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 999);

    f.computedMode(); // redraws, computing the lengths first
    QCOMPARE(f.lengthCal(QStringLiteral("P1P2")).toInt(), expected);
    LineItem* line = f.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(line);
    // The hint and the label are checked apart from the stored value, because the drawing must
    // pick up the length computed in the same run. For two points in the same place both read "0";
    // they are not left empty.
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
    // P1 and P3 are 100 apart, so a length wrongly computed for this unconnected edge would
    // replace 77 by 100 and be noticed.
    f.sql(QStringLiteral("update edges set lengthCal=77 where dprid=1 and Ecode='P1P3'"));
    // The value is read before the first computation because the demonstration data is not set up
    // here. The user project has no edge P2P3, so the code must come through unchanged, whatever
    // it holds.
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
    // Changing the mode and then refreshing covers both ways to a new drawing; neither may compute
    // lengths in this mode.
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
    // Makes the store refuse an update of lengthCal for P2P3 alone, with the text "locked". P1P2
    // was inserted first and its update is to succeed, so the failure falls between the two
    // writes.
    refuseInStore(f.form.ADOConnection1, QStringLiteral("edges"),
                  QStringLiteral("update of lengthCal"), QStringLiteral("locked"),
                  QStringLiteral("new.Ecode='P2P3'"));
    f.computedMode();
    QCOMPARE(f.dialogs.messages.size(), 1);
    QVERIFY2(tellsStoreError(f.dialogs.messages[0], QStringLiteral("locked")),
             qPrintable(f.dialogs.messages[0]));

    // A second connection does not see what the first has left uncommitted, so reading through it
    // shows that the length of P1P2 has really been stored.
    Database other(f.dir.store());
    other.open();
    DataSet query(other);
    query.open(QStringLiteral("select lengthCal from edges where dprid=1 order by id"));
    // The length before the failed one is kept, on either engine.
    QCOMPARE(query.integer(QStringLiteral("lengthCal")), 5);
    // The second row is P2P3, as the rows come in the order of their ids. Its points are also 5
    // apart, so NULL can only mean that the refused update left no trace.
    query.next();
    QVERIFY(query.value(QStringLiteral("lengthCal")).isNull());
    Transaction transaction(f.form.ADOConnection1); // throws while one is still open
    transaction.commit();
}

// The bounds are given as left, top, width and height. Each side is the distance between the ends
// but at least 1, so level, upright and zero-length edges keep a rectangle that is not empty. The
// slope names the diagonal of that rectangle and not the direction of travel: 50,40 to 10,10 is
// down, just as 10,10 to 50,40 is. Where a side collapses to 1, down is expected.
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
    // An odd side shows how the halves are cut: 100 + 41/2 = 120 and 50 + 31/2 = 65 in whole
    // numbers, where rounding up would give 121 and 66.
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
        // The circle's position is its top-left corner. With a diameter of 10 it must stand 5 left
        // of and 5 above the point to be centred on it: a point at 10,10 gives 5,5. The label
        // starts at the circle's right edge, level with its top, here at 15,5.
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
    // The line may be stroked from either end, so the direction is made equal before comparing. If
    // neither end falls on the first point, turning the line does not help and the comparison
    // still fails.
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
    // The rectangle runs from the origin to P1 at 100,50. A P2 borrowed from the demonstration
    // project would move the top-left corner or stretch the sides.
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
    // Far from the others on purpose: the canvas must grow to take in the whole circle, whose
    // radius of 5 is behind the 805 and 605 asked for below.
    f.point(QStringLiteral("P2"), 800, 600, QStringLiteral("乙"));
    f.point(QStringLiteral("P3"), 100, 50, QStringLiteral("丙"));
    f.point(QStringLiteral("P4"), 300, 300); // isolated, no name
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 12);
    f.edge(QStringLiteral("P1"), QStringLiteral("P3"), false, 8);
    f.edge(QStringLiteral("P2"), QStringLiteral("P3"), true); // no length
    // The spy records just what is emitted after it is made, so it has to exist before the first
    // refresh.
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
        // A point without a name has an empty hint, while its label falls back to its own item
        // name, MP4. Edges without a length behave alike, as P2P3 shows below.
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
        // An empty size makes the rectangle a single point. The result is ordered topmost first,
        // so front() is the item on top; it needs at least one hit, so call it just where
        // something is drawn.
        return f.drawing().itemsAt(QRectF(at, QSizeF())).front();
    };
    LabelItem* label = f.label(QStringLiteral("MP1P2"));
    QCOMPARE(topmostAt(label->sceneBoundingRect().center()), label);
    // The spot 2,2 lies inside the circle of P1 and 0.4 pixels from the line to 800,600, so both
    // are hit. The line must win because lines are added after circles.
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
    // The stroke runs level at 100 from 10 to 110. The probes at 103.5 and 96.5 are 3.5 away from
    // it, those at 104.5 and 95.5 are 4.5 away, so the band's limit of 4 is tested on both sides.
    QCOMPARE(d.hintAt({40, 103.5}), QStringLiteral("12")); // within 4 pixels of the stroke
    QCOMPARE(d.hintAt({40, 96.5}), QStringLiteral("12"));
    QCOMPARE(d.hintAt({40, 104.5}), QString()); // beyond the band
    QCOMPARE(d.hintAt({40, 95.5}), QString());
    // This spot is about 4.24 from the centre at 10,100: within the circle's radius of 5, but
    // outside the band of 4 around the line's end. So the circle answers, though the line lies
    // over it.
    QCOMPARE(d.hintAt({7, 97}), QStringLiteral("甲"));   // circle, left of the line's end
    QCOMPARE(d.hintAt({12, 100}), QStringLiteral("12")); // the line lies over the circle
    // The edge label starts at the middle of the line, 60,100, and covers this spot, which is 3
    // from the stroke. A label has no hint of its own and still blocks the one beneath, so the
    // answer is empty until labels are hidden.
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
    // Two point labels and one edge label; all of them follow the one check box.
    QCOMPARE(f.labels().size(), 3);
    QCOMPARE(visibleLabels(), 3);

    box->setChecked(false);
    QCOMPARE(visibleLabels(), 0);
    QVERIFY(f.circle(QStringLiteral("P1"))->isVisible());
    QVERIFY(f.drawing().findLine(QStringLiteral("P1P2"))->isVisible());

    f.refresh(); // new labels show although the box stays unticked
    QVERIFY(!box->isChecked());
    QCOMPARE(visibleLabels(), 3);
    // After the refresh the box is unticked while the labels show. Ticking it first brings the two
    // into step; unticking straight away would be no change of state and would signal nothing.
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
        // Width 4 and red stand in for a marked route. They are set on the item itself, so they
        // last as long as the item does.
        line->setLineWidth(4);
        line->setLineColor(QColor(255, 0, 0));
    }
    QVERIFY(!f.drawing().findLine(QStringLiteral("P1"))); // a circle is no line
    QVERIFY(!f.drawing().findLine(QStringLiteral("P1P3")));

    f.refresh();
    for (const char* code : {"P1P2", "P2P3"}) {
        // The lines are looked up again because the refresh has replaced the items; a pointer kept
        // from the loop above would be stale.
        LineItem* line = f.drawing().findLine(QString::fromLatin1(code));
        QCOMPARE(line->LineWidth(), 2);
        QCOMPARE(line->LineColor(), defaultLineColour());
    }
}

// The names of items share one set that ignores case and also holds the names of the window's
// controls. The rows cover the clashes, within points, between points and edges and with a
// control, and then the names that are refused for their form.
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
    // The bad row is inserted last, which the clean-up at the end depends on. The edge is written
    // by a statement of its own because Fixture::edge would derive its code from the two points
    // and could not store a wrong one.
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
        // A refresh that ends in an error does not emit the signal, so nothing that waits for a
        // finished drawing is told of one.
        QCOMPARE(redraws.count(), 0);
    }

    // Removes the row with the highest id, which is the bad one, added last. Both places of %1 are
    // filled by the single arg call. The drawing must then recover without a new window: 2
    // circles, 2 point labels, a line and its label make 6.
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
    // The image has the size of the source times the scale, so a scene position maps to a pixel by
    // one multiplication: at 0.2 the point 300,400 lands on 60,80. The background is white so that
    // whatever is painted stands out.
    QImage image((source.size() * scale).toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    scene.render(&painter, QRectF(image.rect()), source);
    return image;
}

// QRect's bottom() and right() are the last row and column inside it, hence the inclusive limits:
// {96, 96, 3, 3} covers 96 to 98. The area is cut to the image. One that lies wholly outside
// yields false, so a test for absence must name an area inside the picture.
bool anyPixel(const QImage& image, const QRect& area, const std::function<bool(QRgb)>& test) {
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            if (test(image.pixel(x, y)))
                return true;
    return false;
}

// Pure red counts as dark too: qGray weighs it as 255 * 11 / 32 = 87, below 100. Where red and
// black must be told apart, use isRed or isBlack.
bool isDark(QRgb pixel) {
    return qGray(pixel) < 100;
}

// The low limits for green and blue leave out the pale pinks that smoothing produces at an edge,
// so just the solid part of a red shape counts.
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
    // The last three arguments are the start mark, the end mark and whether the label shows. The
    // drawing is filled directly, without a store or a window, so the picture depends on these
    // calls alone.
    drawing.setPoint(QStringLiteral("P1"), QStringLiteral("甲"), 100, 100, true, false, true);
    drawing.setPoint(QStringLiteral("P2"), QStringLiteral("乙"), 500, 100, false, true, true);
    drawing.setPoint(QStringLiteral("P3"), QString(), 300, 400, false, false, true); // alone
    drawing.setEdge(QStringLiteral("P1P2"), 100, 100, 500, 100, QStringLiteral("400"), true);
    const QRectF source(0, 0, 600, 500);

    QImage full = painted(*drawing.scene(), source, 1);
    // The area ends at column 98 while the line begins at 100, so the red found here is the
    // circle's fill and not covered by the line.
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
    // A width of 4 centred on 100 fills the rows 98 to 101; row 104 is clear of it.
    QVERIFY(isRed(full.pixel(200, 98)) && isRed(full.pixel(200, 101)));
    QVERIFY(!isRed(full.pixel(200, 104)));

    // At a fifth of the size the line runs along row 20 from column 20 to 100, the lone circle is
    // centred on 60,80 and the edge label starts at 60,20. The line is red by now, so the label is
    // looked for with isBlack; isDark would take the line for it.
    const QImage far = painted(*drawing.scene(), source, 0.2);
    QVERIFY(anyPixel(far, {38, 19, 4, 3}, isRed));     // the line
    QVERIFY(!anyPixel(far, {55, 75, 10, 10}, isDark)); // the lone circle, too small
    QVERIFY(!anyPixel(far, {60, 17, 15, 6}, isBlack)); // the label, too small
    // Full detail is a setting of the drawing, not of one paint: the same scale now shows the
    // circle that was left out just before.
    drawing.setFullDetail(true);
    QVERIFY(anyPixel(painted(*drawing.scene(), source, 0.2), {55, 75, 10, 10}, isDark));
}

// After every kind of single edit, the look-up by place finds what a scan of every element finds,
// the topmost first, and the paint shows what a paint from a fresh copy of the elements shows.
void TestView::placeIndexFollowsEdits() {
    TopologyDrawing drawing(QFont(QStringLiteral("Sans"), 8));
    // The seed is fixed, so the edits are the same in every run and the step named in a failure
    // can be reached again.
    QRandomGenerator random(11);
    const auto code = [](int i) { return QStringLiteral("P%1").arg(i); };
    const auto place = [&] { return QPoint(random.bounded(400), random.bounded(300)); };
    // Codes run from P1 to P29 and the entry at 0 stays unused. The list keeps the place of a
    // point even while it is removed from the drawing, so it can be put back and edges can be
    // given their ends.
    std::vector<QPoint> at(30);
    for (int i = 1; i < 30; ++i) {
        at[size_t(i)] = place();
        drawing.setPoint(code(i), code(i), at[size_t(i)].x(), at[size_t(i)].y(), false, false,
                         true);
    }
    // The reference answer: it asks the items one by one and uses no index. Items are kept in
    // stacking order from the bottom up, so inserting each at the front gives the topmost first,
    // the order that itemsAt promises. The comparison covers order as well as content.
    const auto scanned = [&](const QRectF& rect) {
        std::vector<DrawnItem*> found;
        for (const std::unique_ptr<DrawnItem>& item : drawing.items())
            if (item->isVisible() && item->hits(rect))
                found.insert(found.begin(), item.get());
        return found;
    };
    const auto agree = [&] {
        for (int probe = 0; probe < 60; ++probe) {
            // Corners run from -10 to 410 across and to 310 down, somewhat past the area of 400 by
            // 300 where points are placed, so the edges of the index are probed too. Even probes
            // ask about a single point, odd ones about a rectangle up to 20 wide and 8 high.
            const QPointF corner(random.bounded(420.0) - 10, random.bounded(320.0) - 10);
            const QRectF rect(corner, probe % 2 ? QSizeF(random.bounded(20.0), 8) : QSizeF());
            if (drawing.itemsAt(rect) != scanned(rect))
                return false;
        }
        return true;
    };
    // Follows the switch of the drawing, because new points and edges are told on creation whether
    // their labels show.
    bool labels = true;
    const QRectF canvas(-10, -10, 440, 330);
    QVERIFY(agree()); // the index made when first asked for
    for (int step = 0; step < 300; ++step) {
        const int a = 1 + random.bounded(29);
        const int b = 1 + random.bounded(29);
        // The smaller number comes first, so a pair of points has one code whichever way it was
        // drawn, and setEdge on a pair already joined changes that edge instead of adding a
        // second.
        const QString ecode = code(std::min(a, b)) + code(std::max(a, b));
        // One draw out of 25 picks the edit: 6 shares move a point, 7 set an edge, 4 remove one, 4
        // take a point away or bring it back, 3 mark a line and 1 switches the labels. The switch
        // is kept rare as it touches all labels at once.
        const int edit = random.bounded(25);
        if (edit < 6) {
            at[size_t(a)] = place();
            drawing.placePoint(code(a), at[size_t(a)].x(), at[size_t(a)].y());
        } else if (edit < 13) {
            // Both ends must be in the drawing, since earlier steps may have removed either of
            // them, and a point is not joined to itself.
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
            // value(0) gives a null pointer when the point has no lines, so such a step changes
            // nothing. Widening a line also changes the area it covers, which the index has to
            // follow.
            if (LineItem* line = drawing.linesAt(code(a)).value(0)) { // marked as a route's
                line->setLineWidth(4);
                line->setLineColor(QColor(255, 0, 0));
            }
        } else {
            labels = !labels;
            drawing.setLabelsVisible(labels);
        }
        QVERIFY2(agree(), qPrintable(QStringLiteral("after step %1").arg(step)));
        // Painting is slow compared with the look-ups, so it is compared at every 25th step, 12
        // times in all. The picture made from the copy kept up to date through the edits must
        // equal, pixel for pixel, the one made after a rebuild.
        if (step % 25 == 24) {
            const QImage kept = painted(*drawing.scene(), canvas, 1);
            drawing.setLabelsVisible(labels); // the paint's copy of the elements made anew
            QVERIFY2(kept == painted(*drawing.scene(), canvas, 1),
                     qPrintable(QStringLiteral("after step %1").arg(step)));
        }
    }
}

void TestView::drawingReportsAndCancels_data() {
    QTest::addColumn<int>("stage");
    QTest::addColumn<int>("done"); // -1: the stage's end
    QTest::newRow("before the points") << int(DrawingStage::Points) << 0;
    // 512 is reached only if a report falls exactly on it, as it does when the reports come 256
    // rows apart. A different spacing would leave the cancel untriggered and fail the test.
    QTest::newRow("among the points") << int(DrawingStage::Points) << 512;
    QTest::newRow("before the edges") << int(DrawingStage::Edges) << 0;
    // The totals depend on the stored grid and are not known when this table is filled, so -1 is
    // replaced by the total that the report itself carries.
    QTest::newRow("after the last edge") << int(DrawingStage::Edges) << -1;
    QTest::newRow("before filing") << int(DrawingStage::Index) << 0;
    QTest::newRow("after filing") << int(DrawingStage::Index) << -1;
}

// The drawing tells its stages in order, with their totals and how far each has come; a cancel at
// any of them leaves nothing drawn, nothing found, and the project as it is stored.
void TestView::drawingReportsAndCancels() {
    QFETCH(int, stage);
    QFETCH(int, done);
    Fixture f;
    f.grid(700, 30);
    const qint64 points = 700;
    const qint64 edges = f.count(QStringLiteral("select count(*) as n from edges where dprid=1"));
    QVERIFY(edges > 600);
    // Counts pairs of a user point and an edge that starts at its code, with the conditions on
    // coordinates, connection and length included. The number itself is of no interest; being
    // equal before and after shows that these columns were left alone.
    const QString stored =
        QStringLiteral("select count(*) as n from points as p join edges as e on e.Pcode1=p.Pcode"
                       " where p.dprid=1 and p.Px is not null and e.Relation=TRUE and e.length=3");
    const qint64 storedBefore = f.count(stored);
    TopologyDrawing& drawing = f.drawing();

    struct Report {
        DrawingStage stage;
        qint64 done;
        qint64 total;
    };
    std::vector<Report> reports;
    bool stopped = false;
    // The callback keeps the drawing going by returning true and cancels it with false. Finding an
    // item during the run also returns false, but leaves `stopped` unset, so the check after the
    // call fails. A QVERIFY inside could not do this: it returns without a value, and the callback
    // has to return one.
    const bool drawn = drawing.draw(f.form.ADOConnection1, ProjectId::User, LengthMode::HandEntered,
                                    [&](DrawingStage at, qint64 made, qint64 total) {
                                        reports.push_back({at, made, total});
                                        // Nothing is shown or found while the drawing runs.
                                        if (!drawing.itemsAt(QRectF(0, 0, 400, 400)).empty())
                                            return false;
                                        stopped =
                                            int(at) == stage && made == (done < 0 ? total : done);
                                        return !stopped;
                                    });
    QVERIFY(stopped);
    QVERIFY(!drawn);

    // Reported in order: each stage from 0 to where it stopped, a few hundred rows apart.
    const qint64 totals[] = {points, edges, 2 * (points + edges)};
    int previousStage = 0;
    qint64 previous = -1;
    bool between = false;
    for (const Report& report : reports) {
        QVERIFY(int(report.stage) >= previousStage);
        if (int(report.stage) != previousStage) {
            QCOMPARE(previous, totals[previousStage]); // the stage before ended
            previousStage = int(report.stage);
            // Back to -1 so that the new stage's first report, which is 0, still counts as
            // progress.
            previous = -1;
        }
        QCOMPARE(report.total, totals[int(report.stage)]);
        // The filing, on a thread of its own, is asked after at its start until it ends.
        QVERIFY(report.done > previous ||
                (report.stage == DrawingStage::Index && report.done == 0 && previous == 0));
        QVERIFY(report.done <= report.total);
        // The distance is measured from 0 for the first report, when `previous` is still -1. The
        // limit of 256 rows bounds how long a cancel can go unheard while rows are read.
        if (report.stage != DrawingStage::Index)
            QVERIFY(report.done - std::max<qint64>(previous, 0) <= 256);
        between = between || (report.done > 0 && report.done < report.total);
        previous = report.done;
    }
    QCOMPARE(previousStage, stage);
    // Some report must fall strictly inside a stage, or the progress would jump from start to end.
    // The one exception is a cancel at the very first report, before any row was read.
    QCOMPARE(between, stage != int(DrawingStage::Points) || done > 0);

    // Nothing of the drawing is left.
    QVERIFY(drawing.items().empty());
    for (const char* name : {"P1", "MP1", "P1P2", "MP1P2", "P700"})
        QVERIFY2(!drawing.findItem(QString::fromLatin1(name)), name);
    QVERIFY(drawing.itemsAt(QRectF(0, 0, 400, 400)).empty());
    QVERIFY(drawing.drawnBounds().isNull());
    QCOMPARE(drawing.scene()->sceneRect(), QRectF());
    // A layer left hidden by the cancelled run would keep the next drawing from showing.
    QVERIFY(drawing.layer().isVisible());
    // The store is only read.
    QCOMPARE(f.count(QStringLiteral("select count(*) as n from points where dprid=1")), points);
    QCOMPARE(f.count(QStringLiteral("select count(*) as n from edges where dprid=1")), edges);
    QCOMPARE(f.count(stored), storedBefore);

    // Drawn again to the end, it is whole and found by place.
    QVERIFY(drawing.draw(f.form.ADOConnection1, ProjectId::User, LengthMode::HandEntered,
                         [](DrawingStage, qint64, qint64) { return true; }));
    QCOMPARE(qint64(drawing.items().size()), 2 * (points + edges));
    QVERIFY(drawing.findLine(QStringLiteral("p1p2")));
    // P1 stands at 5,5 and P2 at 15,5. The probe at 7,5 is inside the first circle, short of the
    // second, which starts at 10, and left of the labels, which start there too. The hint is the
    // line's length, 3, because the line lies over the circle.
    QCOMPARE(drawing.itemsAt(QRectF(7, 5, 0, 0)).size(), size_t(2)); // P1 and its line
    QCOMPARE(drawing.hintAt(QPointF(7, 5)), QStringLiteral("3"));
}

// A refresh cancelled in the program's progress window: the drawing is empty, the window tells
// how to draw the project, which is stored as before, and a later refresh draws it whole.
void TestView::cancelledRefreshTellsHowToDraw() {
    Fixture f;
    f.form.show();
    // Large enough that the drawing is still running when its progress window shows and the timer
    // gets to fire. On a small grid it could end first, and the check on `cancelled` reports that
    // case.
    f.grid(100000, 400);
    const qint64 edges = f.count(QStringLiteral("select count(*) as n from edges where dprid=1"));
    QSignalSpy redraws(&f.form, &TForm1::refreshed);
    bool cancelled = false;
    QTimer watch;
    watch.setInterval(20);
    // refresh() does not return until the drawing has ended, so the cancel must come from inside
    // it: the timer fires while the refresh handles events. The window is looked up at each tick
    // because it need not exist yet at the first. Its text is compared too, so that the cancel
    // falls into the drawing and not into other work shown in the same window.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* progress = f.form.findChild<QProgressDialog*>(QStringLiteral("SearchProgress"));
        if (progress && progress->isVisible() &&
            progress->labelText().contains(QStringLiteral("正在绘制拓扑图"))) {
            progress->cancel();
            cancelled = true;
            watch.stop();
        }
    });
    watch.start();
    f.refresh();
    watch.stop();
    QVERIFY2(cancelled, "the drawing ended before its progress window showed");
    QCOMPARE(f.dialogs.messages.size(), 1);
    // A reference into the list of messages, valid while no message is added, so it is used up
    // before the next refresh.
    const QString& told = f.dialogs.messages.last();
    QVERIFY2(told.contains(QStringLiteral("已取消")) && told.contains(QStringLiteral("刷新拓扑图")),
             qPrintable(told));
    // Unlike a refresh that fails over a bad name, a cancelled one does emit the signal: it ends
    // with an empty drawing, and listeners must learn of that.
    QCOMPARE(redraws.count(), 1);
    QVERIFY(f.drawing().items().empty());
    QCOMPARE(f.count(QStringLiteral("select count(*) as n from points where dprid=1")),
             qint64(100000));
    QCOMPARE(f.count(QStringLiteral("select count(*) as n from edges where dprid=1")), edges);

    f.refresh();
    // Still one message, that of the cancelled run. The grid has 250 rows of 399 edges, so the
    // whole drawing holds 2 * (100000 + 99750) = 399500 items.
    QCOMPARE(f.dialogs.messages.size(), 1);
    QCOMPARE(qint64(f.drawing().items().size()), 2 * (100000 + edges));
    QVERIFY(f.drawing().findItem(QStringLiteral("MP100000")));
}

// Names are found in any case while many are filed and taken away in a random order, as edits
// and the drawing of large projects do; a name taken in any case is refused.
void TestView::namesFoundAfterManyRemovals() {
    QRandomGenerator random(7);
    NameRegistry names;
    // Keeps the items alive for the whole test, including those whose names have been taken away.
    // The registry is given plain pointers, and the items stay at their addresses when the vector
    // grows because it holds them through unique_ptr.
    std::vector<std::unique_ptr<PointItem>> items;
    // The model that the registry is compared with: keyed by the upper-case name, it ignores case
    // by construction.
    QHash<QString, DrawnItem*> filed; // upper-case name -> item
    // Changes about half of the letters to lower case at random, so a name is filed, sought and
    // removed in spellings that need not agree.
    const auto spelled = [&random](const QString& name) {
        QString any = name;
        for (QChar& c : any)
            if (random.bounded(2))
                c = c.toLower();
        return any;
    };
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 3000; ++i) {
            const QString name =
                QStringLiteral("P%1").arg(random.bounded(5000)) + QLatin1String(i % 3 ? "" : "_X");
            if (filed.contains(name.toUpper())) {
                // A refused name must leave the registry as it was; the sizes and the full look-up
                // at the end of the round would show a change.
                QVERIFY_THROWS_EXCEPTION(CommandError, names.add(spelled(name), nullptr));
                continue;
            }
            auto& item = items.emplace_back(std::make_unique<PointItem>());
            item->setName(spelled(name));
            names.add(item->name(), item.get());
            filed.insert(name.toUpper(), item.get());
        }
        // The keys are copied first because the loop removes entries from the table they come
        // from.
        const QStringList keys = filed.keys();
        for (const QString& key : keys)
            if (random.bounded(2)) {
                names.remove(spelled(key));
                filed.remove(key);
            }
        QCOMPARE(names.size(), filed.size());
        // Goes through all 10000 possible names, not just those filed, so an entry that was
        // removed but is still found is noticed. For a name not filed the model's value() gives a
        // null pointer, which find() must match.
        for (int n = 0; n < 5000; ++n)
            for (const QString& suffix : {QString(), QStringLiteral("_X")}) {
                const QString name = QStringLiteral("P%1").arg(n) + suffix;
                QCOMPARE(names.find(spelled(name)), filed.value(name.toUpper()));
                QCOMPARE(names.contains(spelled(name)), filed.contains(name.toUpper()));
            }
    }
    // A name can be reserved without an item: contains() then says yes while find() gives null. To
    // learn whether a name is free, ask contains().
    names.add(QStringLiteral("Panel1"), nullptr); // a control's
    QVERIFY(names.contains(QStringLiteral("PANEL1")));
    QVERIFY(!names.find(QStringLiteral("panel1")));
    QVERIFY_THROWS_EXCEPTION(CommandError, names.add(QStringLiteral("pAnel1"), items[0].get()));
    names.clear();
    QCOMPARE(names.size(), 0);
    // The item outlives its entry, since clear() drops the names and not the objects, so its name
    // can still be used for the question.
    QVERIFY(!names.find(items[0]->name()));
}

void TestView::strokeFollowsBounds_data() {
    QTest::addColumn<QLine>("ends");
    QTest::addColumn<int>("width");
    QTest::newRow("down") << QLine(10, 20, 110, 70) << 2;
    QTest::newRow("up") << QLine(10, 70, 110, 20) << 2;
    QTest::newRow("up, drawn the other way") << QLine(110, 20, 10, 70) << 4;
    QTest::newRow("level") << QLine(10, 20, 110, 20) << 2;
    QTest::newRow("upright") << QLine(10, 20, 10, 90) << 2;
    QTest::newRow("one pixel") << QLine(10, 20, 11, 21) << 1;
    QTest::newRow("same place") << QLine(10, 20, 10, 20) << 2;
    QTest::newRow("no width") << QLine(10, 20, 30, 40) << 0;
    QTest::newRow("odd and wide") << QLine(-50, 20, 30, -40) << 9;
    QTest::newRow("very wide") << QLine(0, 0, 5, 5) << 40;
    // Each coordinate and side still fits a 32-bit int, the width being 500000000, but a product
    // of two sides would not.
    QTest::newRow("far out") << QLine(-200000000, 100000000, 300000000, -90000000) << 2;
}

// A straight line's stroke, as the paint's copy takes it from the bounds, width and slope.
void TestView::strokeFollowsBounds() {
    QFETCH(QLine, ends);
    QFETCH(int, width);
    LineItem line;
    line.setLineWidth(width);
    line.setArrowLength(0);
    line.setLineSlope(LineItem::slopeBetween(ends.x1(), ends.y1(), ends.x2(), ends.y2()));
    line.setBounds(LineItem::boundsBetween(ends.x1(), ends.y1(), ends.x2(), ends.y2()));
    QVERIFY(line.strokeFollowsBounds());
    // The stroke rebuilt from rectangle, width and slope must equal the one the item reports. For
    // the sides of 1 this is the hard part: the rectangle alone does not say whether the line is
    // flat along that side.
    QCOMPARE(LineItem::strokeWithin(line.sceneBoundingRect(), width, line.LineSlope()),
             line.sceneStroke());
    // With an arrow of its own the line's rectangle no longer tells where the stroke runs, so the
    // item must say that the short way does not apply.
    line.setArrowLength(6);
    QVERIFY(!line.strokeFollowsBounds());
}

// A one-way edge read from the store bears an arrow half-way along its line (along its bends),
// heading from its first point to its second whichever way the line is stroked.
void TestView::onewayLineKnowsItsDirection_data() {
    QTest::addColumn<QPoint>("first");
    QTest::addColumn<QPoint>("second");
    QTest::addColumn<QString>("bends");
    QTest::addColumn<bool>("oneway");
    QTest::addColumn<QPointF>("middle");
    QTest::addColumn<QPointF>("heading");
    // The headings are vectors of length 1. A run of 200 left and 200 down becomes about -0.707,
    // 0.707.
    const qreal diagonal = 1 / std::sqrt(2.0);
    QTest::newRow("rightwards") << QPoint(100, 100) << QPoint(300, 100) << QString() << true
                                << QPointF(200, 100) << QPointF(1, 0);
    QTest::newRow("leftwards") << QPoint(300, 100) << QPoint(100, 100) << QString() << true
                               << QPointF(200, 100) << QPointF(-1, 0);
    QTest::newRow("upwards") << QPoint(100, 300) << QPoint(100, 100) << QString() << true
                             << QPointF(100, 200) << QPointF(0, -1);
    QTest::newRow("down and left") << QPoint(300, 100) << QPoint(100, 300) << QString() << true
                                   << QPointF(200, 200) << QPointF(-diagonal, diagonal);
    // The path goes 200 down, 200 right and 200 up, 600 in all. Half of that is the first leg and
    // 100 of the second, which gives 200,300 heading right. The middle of the straight line
    // between the ends would be 200,100.
    QTest::newRow("bent") << QPoint(100, 100) << QPoint(300, 100)
                          << QStringLiteral("100,300 300,300") << true << QPointF(200, 300)
                          << QPointF(1, 0);
    QTest::newRow("bent, leftwards")
        << QPoint(300, 100) << QPoint(100, 100) << QStringLiteral("300,300 100,300") << true
        << QPointF(200, 300) << QPointF(-1, 0);
    // The middle and heading are placeholders here: the test returns before using them.
    QTest::newRow("two-way") << QPoint(100, 100) << QPoint(300, 100) << QString() << false
                             << QPointF() << QPointF();
}

void TestView::onewayLineKnowsItsDirection() {
    QFETCH(QPoint, first);
    QFETCH(QPoint, second);
    QFETCH(QString, bends);
    QFETCH(bool, oneway);
    QFETCH(QPointF, middle);
    QFETCH(QPointF, heading);
    Fixture f;
    f.point(QStringLiteral("P1"), first.x(), first.y());
    f.point(QStringLiteral("P2"), second.x(), second.y());
    f.edge(QStringLiteral("P1"), QStringLiteral("P2"), true, 5);
    f.sql(QStringLiteral("update edges set oneway=? where Ecode='P1P2'"), {oneway ? 1 : 0});
    if (!bends.isEmpty())
        f.sql(QStringLiteral("insert into edgebends (edgeid, dprid, bends)"
                             " select id, 1, ? from edges where Ecode='P1P2'"),
              {bends});
    f.refresh();
    const LineItem* line = f.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(line);
    QCOMPARE(line->direction().oneway, oneway);
    // Both are filled in by sceneArrow when it returns true, so they are read just after that has
    // been checked.
    QPointF at, towards;
    QCOMPARE(line->sceneArrow(at, towards), oneway);
    if (!oneway)
        return;
    QVERIFY2(QLineF(at, middle).length() < 1.5,
             qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    // For two vectors of length 1 this product is the cosine of the angle between them, so 0.99
    // allows about 8 degrees. An arrow pointing the wrong way gives -1.
    QVERIFY2(QPointF::dotProduct(towards, heading) > 0.99,
             qPrintable(QStringLiteral("%1,%2").arg(towards.x()).arg(towards.y())));
}

namespace {

// The pixels of `image` that pass `test` in the columns [left, right), `off` to `reach` rows from
// the row `y`: what an arrowhead adds beside its line.
int darkBeside(const QImage& image, int left, int right, int y, int off,
               const std::function<bool(QRgb)>& test = isDark, int reach = 9) {
    int count = 0;
    for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x)
        for (int row = 0; row < image.height(); ++row)
            if (std::abs(row - y) >= off && std::abs(row - y) <= reach && test(image.pixel(x, row)))
                ++count;
    return count;
}

} // namespace

// The arrowhead is as large on screen at every zoom where its line is long enough to bear it,
// wide at its tail and pointed at its head; a two-way line bears none, and so far out that the
// line is short on screen, neither does a one-way one. The route's thick red line keeps it.
void TestView::arrowheadAtEveryZoom() {
    TopologyDrawing drawing(QFont(QStringLiteral("Sans"), 8));
    for (const auto& [code, x, y] :
         {std::tuple{"P1", 500, 100}, {"P2", 100, 100}, {"P3", 100, 300}, {"P4", 500, 300}})
        drawing.setPoint(QLatin1String(code), QString(), x, y, false, false, false);
    // One-way from P1 on the right to P2 on the left; P3P4 two-way.
    drawing.setEdge(QStringLiteral("P1P2"), 500, 100, 100, 100, QString(), false, std::nullopt,
                    LineItem::Direction{true, false});
    drawing.setEdge(QStringLiteral("P3P4"), 100, 300, 500, 300, QString(), false);
    const QRectF source(0, 0, 600, 400);

    for (const qreal scale : {1.0, 0.5, 0.2}) {
        const QImage image = painted(*drawing.scene(), source, scale);
        // The line from 500 to 100 has its middle at 300, which is column 60 at a scale of 0.2. As
        // it heads left, the arrow's point is on the left of that column and its wide tail on the
        // right.
        const int middle = int(300 * scale);
        const int y = int(100 * scale);
        const int head = darkBeside(image, middle - 8, middle, y, 2);
        const int tail = darkBeside(image, middle, middle + 8, y, 2);
        // More pixels on the right than on the left shows the direction as well as the shape, and
        // at least 6 of them show that the arrowhead has not shrunk with the scale.
        QVERIFY2(tail > head && head >= 0 && tail >= 6,
                 qPrintable(QStringLiteral("scale %1: %2 at the head, %3 at the tail")
                                .arg(scale)
                                .arg(head)
                                .arg(tail)));
        // As large on screen: the same pixels beside the line wherever the zoom.
        QVERIFY(!anyPixel(image, {middle - 20, y - 12, 40, 6}, isDark));
        QCOMPARE(darkBeside(image, middle - 12, middle + 12, int(300 * scale), 2), 0);
    }
    // 400 pixels at 5 % are 20 on screen: no room for an arrowhead.
    const QImage far = painted(*drawing.scene(), source, 0.05);
    // The two lines are at rows 5 and 15 of this small picture. The default reach of 9 would look
    // as far as row 14, right beside the other line, so it is cut to 4.
    QCOMPARE(darkBeside(far, 5, 25, 5, 2, isDark, 4), 0);

    LineItem* line = drawing.findLine(QStringLiteral("P1P2"));
    line->setLineWidth(4);
    line->setLineColor(QColor(255, 0, 0));
    const QImage route = painted(*drawing.scene(), source, 1);
    // The line is now 4 thick, about 2 to each side, so the count starts 4 rows away. Red and no
    // black there means that the arrowhead takes the line's colour.
    QVERIFY(darkBeside(route, 300, 312, 100, 4, isRed) > 0);
    QCOMPARE(darkBeside(route, 300, 312, 100, 4, isBlack), 0);
}

// Supplies main(), with the application object that the windows and fonts need. The class with
// Q_OBJECT is defined in a source file, so its generated code has to be included below, after the
// class.
QTEST_MAIN(TestView)
#include "tst_view.moc"
