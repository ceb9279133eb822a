// The work on the drawing, driven with the mouse and the keyboard on the main window's canvas:
// zoom and pan, points placed, moved, connected, flagged, edited and deleted, undo and redo.
#include "canvaseditor.h"
#include "database.h"
#include "dataset.h"
#include "drawingitems.h"
#include "drawingpicture.h"
#include "editormodel.h"
#include "editorwindow.h"
#include "lineitem.h"
#include "projectrows.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QWheelEvent>

namespace {

using Rows = QList<QVariantList>;

// The main window, shown, on a fresh store with the user project (still empty) current.
struct Canvas {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form{&dialogs};

    Canvas() {
        form.resize(900, 600);
        form.show();
        form.activateWindow();
        if (!QTest::qWaitForWindowExposed(&form))
            qFatal("the window did not show");
    }

    TopologyView& view() { return form.view(); }
    QWidget* viewport() { return view().viewport(); }
    TopologyDrawing& drawing() { return form.drawing(); }
    QUndoStack& undoStack() { return *form.canvas().undoStack(); }

    // Where a scene point shows in the canvas.
    QPoint at(int x, int y) { return view().mapFromScene(QPointF(x, y)); }

    void doubleClick(const QPoint& pos) { QTest::mouseDClick(viewport(), Qt::LeftButton, {}, pos); }
    void click(const QPoint& pos) { QTest::mouseClick(viewport(), Qt::LeftButton, {}, pos); }
    void drag(const QPoint& from, const QPoint& to, Qt::KeyboardModifiers modifiers = {},
              Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(viewport(), button, modifiers, from);
        QTest::mouseMove(viewport(), (from + to) / 2);
        QTest::mouseMove(viewport(), to);
        QTest::mouseRelease(viewport(), button, modifiers, to);
    }
    // Opens the context menu at `pos` and chooses the entry `choice`.
    void menu(const QPoint& pos, const QString& choice) {
        dialogs.menuChoices.push_back(choice);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport()->mapToGlobal(pos));
        QApplication::sendEvent(viewport(), &event);
    }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&view(), key, modifiers);
    }
    void wheel(const QPoint& pos, int delta, Qt::KeyboardModifiers modifiers) {
        QWheelEvent event(pos, viewport()->mapToGlobal(pos), {}, {0, delta}, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    }
    void button(const char* name) {
        QTest::mouseClick(form.findChild<QPushButton*>(QLatin1String(name)), Qt::LeftButton);
    }

    void sql(const QString& statement, const QVariantList& values = {}) {
        form.ADOConnection1.exec(statement, values);
    }
    // Every row of both tables of the user project, every column, in id order.
    Rows rows() {
        Rows all;
        for (const char* table : {"points", "edges"}) {
            DataSet query(form.ADOConnection1);
            query.open(QStringLiteral("select * from %1 where dprid=1 order by id")
                           .arg(QLatin1String(table)));
            for (query.first(); !query.eof(); query.next()) {
                QVariantList row{QLatin1String(table)};
                for (const char* column :
                     {"id", "Pcode", "Pname", "memo", "Px", "Py", "isbegin", "isend", "Ecode",
                      "Pcode1", "Pcode2", "Relation", "length", "lengthCal"})
                    if (query.hasField(QLatin1String(column)))
                        row << query.value(QLatin1String(column));
                all << row;
            }
        }
        return all;
    }
    // `sqlite` or `postgres`, as the store's engine spells it.
    QString spelled(const char* sqlite, const char* postgres) const {
        return QString::fromUtf8(testsOnServer() ? postgres : sqlite);
    }
    QVariant cell(const QString& sql, const QVariantList& values = {}) {
        DataSet query(form.ADOConnection1);
        query.open(sql, values);
        return query.eof() ? QVariant() : query.value(QStringLiteral("v"));
    }
    // What the drawing shows: each item's name, place, hint, text and colour.
    QStringList scene() {
        QStringList shown;
        for (const std::unique_ptr<DrawnItem>& owned : drawing().items()) {
            const DrawnItem* item = owned.get();
            QString text = QStringLiteral("%1 %2,%3")
                               .arg(item->name())
                               .arg(item->pos().x())
                               .arg(item->pos().y());
            if (const auto* point = drawn_cast<PointItem>(item))
                text +=
                    QLatin1Char(' ') + point->hint() + QLatin1Char(' ') + point->fillColor().name();
            if (const auto* line = drawn_cast<LineItem>(item))
                text += QStringLiteral(" %1 %2x%3 %4")
                            .arg(line->hint())
                            .arg(line->bounds().width())
                            .arg(line->bounds().height())
                            .arg(int(line->LineSlope()));
            if (const auto* label = drawn_cast<LabelItem>(item))
                text += QLatin1Char(' ') + label->text();
            shown << text;
        }
        shown.sort();
        return shown;
    }
    PointItem* circle(const QString& code) {
        return drawn_cast<PointItem>(drawing().findItem(code));
    }
    QPointF centre(const QString& code) { return circle(code)->pos() + QPointF(5, 5); }
};

// Three points made with the mouse: P1 (100, 80), P2 (300, 80), P3 (200, 240).
void threePoints(Canvas& c) {
    c.doubleClick(c.at(100, 80));
    c.doubleClick(c.at(300, 80));
    c.doubleClick(c.at(200, 240));
}

} // namespace

class TestCanvas : public QObject {
    Q_OBJECT

private slots:
    void pointsPlacedMovedConnectedFlaggedDeleted();
    void menusOnPointsAndLines();
    void undoAndRedoGiveBackTheSameRows();
    void editorSavesAreUndone();
    void deletedPointComesBackWithItsEdges_data();
    void deletedPointComesBackWithItsEdges();
    void undoOfRowsDeletedElsewhereIsDropped();
    void refusedWriteLeavesStoreAndSceneAgreeing_data();
    void refusedWriteLeavesStoreAndSceneAgreeing();
    void zoomAndPan();
    void scrolledPaintMatchesAFullPaint();
    void computedLengthsFollowADrag();
    void graphMadeOnTheCanvasIsSearched();
    void roadIsDrawnAlongItsBends();
    void directionSetReversedClearedAndUndone();
    void emptyCanvasSaysHowToBegin();
};

void TestCanvas::pointsPlacedMovedConnectedFlaggedDeleted() {
    Canvas c;
    threePoints(c);
    QCOMPARE(c.cell(c.spelled("select group_concat(Pcode || '=' || Pname || '@' || Px || ','"
                              " || Py, ' ') as v from (select * from points order by id)"
                              " where dprid=1",
                              "select string_agg(Pcode || '=' || Pname || '@' || Px || ',' || Py,"
                              " ' ' order by id) as v from points where dprid=1")),
             QVariant(QStringLiteral("P1=P1@100,80 P2=P2@300,80 P3=P3@200,240")));
    QCOMPARE(c.circle(QStringLiteral("P3"))->pos(), QPointF(195, 235));
    QCOMPARE(c.drawing().findItem(QStringLiteral("MP3"))->pos(), QPointF(205, 235));
    // A project with a row for every pair keeps one: the new point's rows name it second.
    QCOMPARE(c.cell(c.spelled("select group_concat(Ecode || ':' || Pname2 || ':' || Relation,"
                              " ' ') as v from (select * from edges order by id)"
                              " where dprid=1",
                              "select string_agg(Ecode || ':' || Pname2 || ':' || Relation::int,"
                              " ' ' order by id) as v from edges where dprid=1")),
             QVariant(QStringLiteral("P1P2:P2:0 P1P3:P3:0 P2P3:P3:0")));

    // A drag moves P3; its place is stored on release.
    c.drag(c.at(200, 240), c.at(220, 260));
    QCOMPARE(c.centre(QStringLiteral("P3")), QPointF(220, 260));
    QCOMPARE(c.cell(QStringLiteral(
                 "select Px || ',' || Py as v from points where dprid=1 and Pcode='P3'")),
             QVariant(QStringLiteral("220,260")));

    // Shift + drag connects; the length asked for is offered as the straight-line distance.
    c.dialogs.integers.push_back(150);
    c.drag(c.at(100, 80), c.at(300, 80), Qt::ShiftModifier);
    QCOMPARE(c.dialogs.offeredValues, QList<int>{200});
    QCOMPARE(c.cell(c.spelled("select Relation || ',' || length as v from edges"
                              " where dprid=1 and Ecode='P1P2'",
                              "select Relation::int || ',' || length as v from edges"
                              " where dprid=1 and Ecode='P1P2'")),
             QVariant(QStringLiteral("1,150")));
    const LineItem* line = c.drawing().findLine(QStringLiteral("P1P2"));
    QVERIFY(line);
    QCOMPARE(line->hint(), QStringLiteral("150"));
    QCOMPARE(line->bounds(), QRect(100, 80, 200, 1));
    // Cancelling the length connects nothing; a drag that ends off any point neither.
    c.dialogs.integers.push_back(std::nullopt);
    c.drag(c.at(100, 80), c.at(220, 260), Qt::ShiftModifier);
    c.drag(c.at(300, 80), c.at(400, 400), Qt::ShiftModifier);
    QVERIFY(!c.drawing().findLine(QStringLiteral("P1P3")));
    QCOMPARE(
        c.cell(QStringLiteral("select count(*) as v from edges where dprid=1 and Relation=TRUE")),
        QVariant(1));

    // Start and end from the menu; the flag moves as in the pickers.
    c.menu(c.at(100, 80), QStringLiteral("设为起点"));
    c.menu(c.at(300, 80), QStringLiteral("设为终点"));
    c.menu(c.at(220, 260), QStringLiteral("设为起点"));
    QCOMPARE(c.cell(c.spelled("select group_concat(Pcode || isbegin || isend, ' ') as v"
                              " from points where dprid=1",
                              "select string_agg(Pcode || isbegin::int || isend::int, ' '"
                              " order by id) as v from points where dprid=1")),
             QVariant(QStringLiteral("P100 P201 P310")));
    QCOMPARE(c.circle(QStringLiteral("P1"))->fillColor(), QColor(Qt::white));
    QCOMPARE(c.circle(QStringLiteral("P2"))->fillColor(), QColor(0, 0, 255));
    QCOMPARE(c.circle(QStringLiteral("P3"))->fillColor(), QColor(255, 0, 0));

    // A click selects P2; Delete asks, then removes it with every edge row naming it.
    c.click(c.at(300, 80));
    QCOMPARE(c.view().selection(), QStringLiteral("P2"));
    c.dialogs.confirmations = {false, true};
    c.key(Qt::Key_Delete);
    QVERIFY(c.circle(QStringLiteral("P2")));
    c.key(Qt::Key_Delete);
    QCOMPARE(c.dialogs.questions.size(), 2);
    QVERIFY(!c.circle(QStringLiteral("P2")));
    QVERIFY(!c.drawing().findItem(QStringLiteral("MP2")));
    QVERIFY(!c.drawing().findLine(QStringLiteral("P1P2")));
    QVERIFY(!c.drawing().findItem(QStringLiteral("MP1P2")));
    QCOMPARE(c.cell(c.spelled("select group_concat(Ecode, ' ') as v from edges where dprid=1",
                              "select string_agg(Ecode, ' ') as v from edges where dprid=1")),
             QVariant(QStringLiteral("P1P3")));
    QCOMPARE(
        c.cell(QStringLiteral("select count(*) as v from points where dprid=1 and Pcode='P2'")),
        QVariant(0));
    // The next point takes the next number, not the free one.
    c.doubleClick(c.at(400, 300));
    QVERIFY(c.circle(QStringLiteral("P4")));
    QVERIFY(c.dialogs.messages.isEmpty());
}

void TestCanvas::menusOnPointsAndLines() {
    Canvas c;
    threePoints(c);
    c.dialogs.integers.push_back(30);
    c.drag(c.at(100, 80), c.at(200, 240), Qt::ShiftModifier);

    c.dialogs.pointTexts.push_back(PointText{QStringLiteral("仓库"), QStringLiteral("北门")});
    c.menu(c.at(100, 80), QStringLiteral("编辑…"));
    QCOMPARE(c.dialogs.menus.last(),
             (QStringList{QStringLiteral("设为起点"), QStringLiteral("设为终点"),
                          QStringLiteral("编辑…"), QStringLiteral("删除质点")}));
    QCOMPARE(c.cell(QStringLiteral("select Pname || '/' || memo as v from points"
                                   " where dprid=1 and Pcode='P1'")),
             QVariant(QStringLiteral("仓库/北门")));
    QCOMPARE(c.circle(QStringLiteral("P1"))->hint(), QStringLiteral("仓库"));
    QCOMPARE(static_cast<LabelItem*>(c.drawing().findItem(QStringLiteral("MP1")))->text(),
             QStringLiteral("仓库"));

    // The line's menu, at its middle: a new length, then disconnected (the row stays).
    const QPoint middle = c.at(150, 160);
    c.dialogs.integers.push_back(45);
    c.menu(middle, QStringLiteral("修改边长…"));
    QCOMPARE(c.dialogs.menus.last(),
             (QStringList{QStringLiteral("修改边长…"), QStringLiteral("断开"),
                          QStringLiteral("设为单向（P1→P3）"), QStringLiteral("反向"),
                          QStringLiteral("设为双向")}));
    QCOMPARE(c.dialogs.offeredValues.last(), 30);
    QCOMPARE(c.drawing().findLine(QStringLiteral("P1P3"))->hint(), QStringLiteral("45"));
    QCOMPARE(static_cast<LabelItem*>(c.drawing().findItem(QStringLiteral("MP1P3")))->text(),
             QStringLiteral("45"));
    c.menu(middle, QStringLiteral("断开"));
    QVERIFY(!c.drawing().findLine(QStringLiteral("P1P3")));
    QCOMPARE(
        c.cell(QStringLiteral("select cast(Relation as integer) || ',' || length as v from edges"
                              " where dprid=1 and Ecode='P1P3'")),
        QVariant(QStringLiteral("0,45")));

    // Delete on a selected line disconnects it too.
    c.drag(c.at(300, 80), c.at(200, 240), Qt::ShiftModifier);
    QVERIFY(c.drawing().findLine(QStringLiteral("P2P3")));
    c.click(c.at(250, 160));
    QCOMPARE(c.view().selection(), QStringLiteral("P2P3"));
    c.key(Qt::Key_Delete);
    QVERIFY(!c.drawing().findLine(QStringLiteral("P2P3")));
    QVERIFY(c.dialogs.questions.isEmpty());
}

// Each step is undone back to the rows it started from and redone to the rows it made; the
// items changed in place show what a full redraw of the same rows shows.
void TestCanvas::undoAndRedoGiveBackTheSameRows() {
    Canvas c;
    QList<Rows> states{c.rows()};
    QList<QStringList> scenes{c.scene()};
    const auto step = [&](const std::function<void()>& act) {
        act();
        states << c.rows();
        scenes << c.scene();
    };
    step([&] { threePoints(c); });
    step([&] { c.drag(c.at(100, 80), c.at(200, 240), Qt::ShiftModifier); });
    step([&] { c.drag(c.at(200, 240), c.at(260, 200)); });
    step([&] { c.menu(c.at(100, 80), QStringLiteral("设为起点")); });
    step([&] { c.menu(c.at(260, 200), QStringLiteral("设为起点")); });
    step([&] {
        c.dialogs.pointTexts.push_back(PointText{QStringLiteral("甲"), QString()});
        c.menu(c.at(300, 80), QStringLiteral("编辑…"));
    });
    step([&] { c.menu(c.at(100, 80), QStringLiteral("删除质点")); });
    QCOMPARE(c.undoStack().count(), 9); // three points, then one command each
    QVERIFY(c.dialogs.messages.isEmpty());

    const auto check = [&](int state) {
        QCOMPARE(c.rows(), states.at(state));
        QCOMPARE(c.scene(), scenes.at(state));
        c.button("Button3"); // a full redraw agrees with the items changed in place
        QCOMPARE(c.scene(), scenes.at(state));
    };
    for (int state = int(states.size()) - 2; state >= 0; --state) {
        const int commands = state == 0 ? 3 : 1;
        for (int i = 0; i < commands; ++i)
            c.key(Qt::Key_Z, Qt::ControlModifier);
        check(state);
    }
    QVERIFY(!c.undoStack().canUndo());
    for (int state = 1; state < states.size(); ++state) {
        const int commands = state == 1 ? 3 : 1;
        for (int i = 0; i < commands; ++i)
            c.key(Qt::Key_Y, Qt::ControlModifier);
        check(state);
    }
    QVERIFY(c.dialogs.messages.isEmpty());

    // Another project empties the stack.
    c.form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->setChecked(true);
    QCOMPARE(c.undoStack().count(), 0);
}

void TestCanvas::editorSavesAreUndone() {
    Canvas c;
    threePoints(c);
    const Rows before = c.rows();
    // The points editor: P2's name typed and saved.
    QObject context;
    std::function<void()> poll = [&] {
        auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
        if (!editor) {
            QTimer::singleShot(5, &context, poll);
            return;
        }
        EditorModel& model = *editor->model();
        model.setData(model.index(1, model.columnOf(QStringLiteral("Pname"))),
                      QStringLiteral("乙"));
        editor->Button1Click();
    };
    QTimer::singleShot(0, &context, poll);
    c.button("Button5");
    QCOMPARE(c.cell(QStringLiteral("select Pname as v from points where dprid=1 and Pcode='P2'")),
             QVariant(QStringLiteral("乙")));
    const Rows after = c.rows();
    QCOMPARE(c.undoStack().count(), 4);

    c.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(c.rows(), before);
    QCOMPARE(c.circle(QStringLiteral("P2"))->hint(), QStringLiteral("P2"));
    c.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(c.rows(), after);
    QCOMPARE(c.circle(QStringLiteral("P2"))->hint(), QStringLiteral("乙"));
}

void TestCanvas::deletedPointComesBackWithItsEdges_data() {
    QTest::addColumn<QString>("code");
    // In the triangle P1P2, P1P3, P2P3 each point ends its edges differently.
    QTest::newRow("first end of both its edges") << QStringLiteral("P1");
    QTest::newRow("second end of both its edges") << QStringLiteral("P3");
    QTest::newRow("first end of one, second of the other") << QStringLiteral("P2");
}

// A deleted point's edges go with it and come back with it, whichever end of them it is.
void TestCanvas::deletedPointComesBackWithItsEdges() {
    QFETCH(QString, code);
    Canvas c;
    threePoints(c);
    c.drag(c.at(100, 80), c.at(300, 80), Qt::ShiftModifier);
    c.drag(c.at(100, 80), c.at(200, 240), Qt::ShiftModifier);
    c.drag(c.at(300, 80), c.at(200, 240), Qt::ShiftModifier);
    const Rows before = c.rows();
    const QStringList scene = c.scene();
    QCOMPARE(c.cell(QStringLiteral("select count(*) as v from edges where dprid=1 and"
                                   " Relation=TRUE")),
             QVariant(3));

    c.menu(c.centre(code).toPoint(), QStringLiteral("删除质点"));
    QCOMPARE(c.cell(QStringLiteral("select count(*) as v from edges where dprid=1 and"
                                   " (Pcode1=? or Pcode2=?)"),
                    {code, code}),
             QVariant(0));
    QCOMPARE(c.cell(QStringLiteral("select count(*) as v from edges where dprid=1 and"
                                   " Relation=TRUE")),
             QVariant(1));

    c.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(c.rows(), before);
    QCOMPARE(c.scene(), scene);
    QVERIFY(c.dialogs.messages.isEmpty());
}

// An undo whose rows another program has deleted says so and leaves the stack without that
// step; the steps before it are still undone.
void TestCanvas::undoOfRowsDeletedElsewhereIsDropped() {
    Canvas c;
    threePoints(c);
    c.drag(c.at(100, 80), c.at(150, 150));
    QCOMPARE(c.undoStack().count(), 4);
    c.sql(QStringLiteral("delete from points where dprid=1 and Pcode='P1'"));
    const Rows rows = c.rows();

    c.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(c.dialogs.messages.size(), 1);
    QVERIFY2(c.dialogs.messages.at(0).contains(QStringLiteral("不能再撤销")),
             qPrintable(c.dialogs.messages.at(0)));
    QCOMPARE(c.undoStack().count(), 3);
    QCOMPARE(c.undoStack().index(), 3);
    QCOMPARE(c.rows(), rows);
    QVERIFY(!c.drawing().findItem(QStringLiteral("P1")));

    // The step before it, P3 placed, is taken back as usual.
    c.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(c.dialogs.messages.size(), 1);
    QCOMPARE(c.undoStack().index(), 2);
    QVERIFY(!c.drawing().findItem(QStringLiteral("P3")));
}

void TestCanvas::refusedWriteLeavesStoreAndSceneAgreeing_data() {
    QTest::addColumn<bool>("locked"); // locked by another connection, or refusing every write
    QTest::addColumn<QString>("message");
    QTest::newRow("locked") << true << QStringLiteral("locked");
    QTest::newRow("read-only") << false << QStringLiteral("readonly");
}

// Each write is refused with the store's message; the drawing shows the rows as they are, and a
// refused undo stays undoable.
void TestCanvas::refusedWriteLeavesStoreAndSceneAgreeing() {
    SKIP_ON_SERVER(); // the file's locks and its read-only switch
    QFETCH(bool, locked);
    QFETCH(QString, message);
    Canvas c;
    threePoints(c);
    c.dialogs.integers.push_back(10);
    c.drag(c.at(100, 80), c.at(300, 80), Qt::ShiftModifier);
    const Rows rows = c.rows();
    const QStringList scene = c.scene();

    const QString name = QStringLiteral("locker");
    {
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        locker.setDatabaseName(c.dir.file(QStringLiteral("lumbrel.mdb")));
        QVERIFY(locker.open());
        QSqlQuery lock(locker);
        if (locked) {
            c.sql(QStringLiteral("PRAGMA busy_timeout=50"));
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));
        } else {
            c.sql(QStringLiteral("PRAGMA query_only=ON"));
        }

        c.drag(c.at(100, 80), c.at(150, 150));
        c.doubleClick(c.at(400, 300));
        c.drag(c.at(100, 80), c.at(200, 240), Qt::ShiftModifier);
        c.menu(c.at(100, 80), QStringLiteral("设为起点"));
        c.menu(c.at(200, 80), QStringLiteral("断开"));
        c.key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(c.dialogs.messages.size(), 6);
        for (const QString& shown : std::as_const(c.dialogs.messages))
            QVERIFY2(shown.contains(message), qPrintable(shown));
        QCOMPARE(c.rows(), rows);
        QCOMPARE(c.scene(), scene);
        if (locked)
            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
        else
            c.sql(QStringLiteral("PRAGMA query_only=OFF"));
    }
    QSqlDatabase::removeDatabase(name);

    // The refused undo is still there to be made.
    c.key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(!c.drawing().findLine(QStringLiteral("P1P2")));
    QCOMPARE(c.cell(QStringLiteral("select Relation as v from edges where dprid=1 and"
                                   " Ecode='P1P2'")),
             QVariant(0));
}

void TestCanvas::zoomAndPan() {
    Canvas c;
    for (int i = 0; i < 3; ++i)
        c.sql(QStringLiteral("insert into points (dprid, Pcode, Pname, Px, Py) values (1, ?, ?, ?,"
                             " ?)"),
              {QStringLiteral("P%1").arg(i + 1), QStringLiteral("P%1").arg(i + 1), 100 + 1200 * i,
               100 + 800 * i});
    c.sql(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Relation, length)"
                         " values (1, 'P1P2', 'P1', 'P2', TRUE, 7)"));
    c.button("Button3");
    TopologyView& view = c.view();
    QCOMPARE(view.zoom(), 1.0);

    // Ctrl + wheel zooms around the pointer: the scene point under it stays there.
    const QPoint pointer(300, 200);
    const QPointF under = view.mapToScene(pointer);
    c.wheel(pointer, 120, Qt::ControlModifier);
    QCOMPARE(view.zoom(), TopologyView::ZoomStep);
    QVERIFY((view.mapToScene(pointer) - under).manhattanLength() < 2);
    c.key(Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(view.zoom(), 1.0);
    c.key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(view.zoom(), TopologyView::ZoomStep);

    // Ctrl + 0 shows every point and label with room around them and no scroll bar left, also
    // when the focus is on the panel.
    c.form.findChild<QPushButton*>(QStringLiteral("Button3"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
    QVERIFY(view.zoom() < 0.5);
    QVERIFY(!view.horizontalScrollBar()->isVisible());
    QVERIFY(!view.verticalScrollBar()->isVisible());
    const QRect inside =
        view.viewport()->rect().adjusted(TopologyView::FitMargin - 1, TopologyView::FitMargin - 1,
                                         1 - TopologyView::FitMargin, 1 - TopologyView::FitMargin);
    for (const char* code : {"P1", "P2", "P3", "MP3", "MP1P2"}) {
        const QRect shown =
            view.mapFromScene(c.drawing().findItem(QLatin1String(code))->sceneBoundingRect())
                .boundingRect();
        QVERIFY2(view.viewport()->rect().contains(shown), code);
        QVERIFY2(shown.right() <= inside.right() && shown.bottom() <= inside.bottom(), code);
    }
    // Zoomed out, a line is still hit, and shows its hint, a few screen pixels beside its
    // stroke, where its own band no longer reaches.
    const QPoint beside = c.at(400, 300) + QPoint(0, 3);
    QCOMPARE(c.drawing().hintNear(QRectF(view.mapToScene(beside), QSizeF())), QString());
    QCOMPARE(view.lineAt(beside), QStringLiteral("P1P2"));
    QHelpEvent help(QEvent::ToolTip, beside, view.viewport()->mapToGlobal(beside));
    QApplication::sendEvent(view.viewport(), &help);
    QVERIFY2(QToolTip::text().contains(QLatin1Char('7')), qPrintable(QToolTip::text()));

    // Dragging the empty canvas pans with the pointer; a middle-button drag over a point pans
    // and leaves the point where it is.
    view.setTransform(QTransform());
    view.horizontalScrollBar()->setValue(1000);
    view.verticalScrollBar()->setValue(600);
    const int h = view.horizontalScrollBar()->value();
    const int v = view.verticalScrollBar()->value();
    const QPoint empty = c.at(1500, 700);
    c.drag(empty, empty - QPoint(40, 30));
    QCOMPARE(view.horizontalScrollBar()->value(), h + 40);
    QCOMPARE(view.verticalScrollBar()->value(), v + 30);
    const QPoint p2 = c.at(1300, 900);
    QCOMPARE(view.pointAt(p2), QStringLiteral("P2"));
    c.drag(p2, p2 + QPoint(20, 20), {}, Qt::MiddleButton);
    QCOMPARE(view.horizontalScrollBar()->value(), h + 20);
    QCOMPARE(view.verticalScrollBar()->value(), v + 10);
    QCOMPARE(c.centre(QStringLiteral("P2")), QPointF(1300, 900));
    QCOMPARE(c.cell(QStringLiteral("select Px as v from points where dprid=1 and Pcode='P2'")),
             QVariant(1300));
    QVERIFY(!c.undoStack().canUndo());
}

// In the computed mode a drag carries the lengths along: on the drawing while it moves, in the
// store on release, both taken back by one undo.
// Scrolling repaints only the strips it uncovers; what the canvas then shows is what a paint of
// the whole canvas shows, near and far out.
void TestCanvas::scrolledPaintMatchesAFullPaint() {
    Canvas c;
    TopologyDrawing& drawing = c.drawing();
    const auto code = [](int column, int row) {
        return QStringLiteral("P%1").arg(row * 40 + column);
    };
    for (int row = 0; row < 30; ++row)
        for (int column = 0; column < 40; ++column) {
            const int x = 20 + column * 60 + (row * 7) % 13;
            const int y = 20 + row * 60 + (column * 5) % 11;
            drawing.setPoint(code(column, row), code(column, row), x, y, false, false, true);
            if (column > 0) {
                const QPoint left = *drawing.pointPosition(code(column - 1, row));
                drawing.setEdge(code(column - 1, row) + code(column, row), left.x(), left.y(), x, y,
                                QString::number(column), true);
            }
            if (row > 0) {
                const QPoint up = *drawing.pointPosition(code(column, row - 1));
                drawing.setEdge(code(column, row - 1) + code(column, row), up.x(), up.y(), x, y,
                                QString::number(row), true);
            }
        }
    QScreen* screen = c.form.screen();
    const auto shown = [&] {
        QCoreApplication::processEvents();
        const QRect area(c.viewport()->mapTo(&c.form, QPoint()), c.viewport()->size());
        return screen->grabWindow(c.form.winId()).toImage().copy(area);
    };
    for (const qreal zoom : {1.0, 0.5}) {
        c.view().setTransform(QTransform::fromScale(zoom, zoom));
        c.viewport()->repaint();
        for (int step = 0; step < 6; ++step) {
            c.view().horizontalScrollBar()->setValue(c.view().horizontalScrollBar()->value() + 37);
            c.view().verticalScrollBar()->setValue(c.view().verticalScrollBar()->value() + 23);
            QCoreApplication::processEvents();
        }
        const QImage scrolled = shown();
        c.viewport()->repaint();
        const QImage full = shown();
        QCOMPARE(scrolled.size(), full.size());
        // The raster engine sets a few pixels of a line cut by the edge of a repaint otherwise than
        // those of the whole line; a part left unpainted differs by hundreds.
        int differing = 0;
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                differing += full.pixel(x, y) != scrolled.pixel(x, y);
        QVERIFY2(differing <= 20,
                 qPrintable(QStringLiteral("zoom %1: %2 pixels differ").arg(zoom).arg(differing)));
    }
}

void TestCanvas::computedLengthsFollowADrag() {
    Canvas c;
    c.form.findChild<QRadioButton*>(QStringLiteral("RadioButton3"))->setChecked(true);
    threePoints(c);
    c.drag(c.at(100, 80), c.at(300, 80), Qt::ShiftModifier);
    QVERIFY(c.dialogs.offeredValues.isEmpty()); // no length asked
    QCOMPARE(c.drawing().findLine(QStringLiteral("P1P2"))->hint(), QStringLiteral("200"));

    QTest::mousePress(c.viewport(), Qt::LeftButton, {}, c.at(300, 80));
    QTest::mouseMove(c.viewport(), c.at(300, 100));
    QTest::mouseMove(c.viewport(), c.at(400, 80));
    QCOMPARE(c.drawing().findLine(QStringLiteral("P1P2"))->hint(), QStringLiteral("300"));
    QCOMPARE(
        c.cell(QStringLiteral("select lengthCal as v from edges where dprid=1 and Ecode='P1P2'")),
        QVariant(200));
    QTest::mouseRelease(c.viewport(), Qt::LeftButton, {}, c.at(400, 80));
    QCOMPARE(
        c.cell(QStringLiteral("select lengthCal as v from edges where dprid=1 and Ecode='P1P2'")),
        QVariant(300));
    QCOMPARE(static_cast<LabelItem*>(c.drawing().findItem(QStringLiteral("MP1P2")))->text(),
             QStringLiteral("300"));

    c.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(
        c.cell(QStringLiteral("select lengthCal as v from edges where dprid=1 and Ecode='P1P2'")),
        QVariant(200));
    QCOMPARE(c.drawing().findLine(QStringLiteral("P1P2"))->hint(), QStringLiteral("200"));
    QCOMPARE(c.centre(QStringLiteral("P2")), QPointF(300, 80));
}

// A graph made with the mouse alone, from an empty user project, then searched.
void TestCanvas::graphMadeOnTheCanvasIsSearched() {
    Canvas c;
    const QPoint places[] = {{60, 160}, {220, 40}, {220, 280}, {400, 280}, {400, 100}};
    for (const QPoint& place : places)
        c.doubleClick(c.at(place.x(), place.y()));
    struct Link {
        int a, b, length;
    };
    const Link links[] = {{0, 1, 30}, {0, 2, 20}, {1, 4, 40}, {2, 3, 10}, {2, 4, 60}, {3, 4, 25}};
    for (const Link& link : links) {
        c.dialogs.integers.push_back(link.length);
        c.drag(c.at(places[link.a].x(), places[link.a].y()),
               c.at(places[link.b].x(), places[link.b].y()), Qt::ShiftModifier);
    }
    c.menu(c.at(60, 160), QStringLiteral("设为起点"));
    c.menu(c.at(400, 100), QStringLiteral("设为终点"));
    QVERIFY(c.dialogs.messages.isEmpty());

    c.button("Button11");
    QCOMPARE(c.dialogs.messages.last(), QStringLiteral("总长度：55\n\rP1--P3--P4--P5"));
    for (const char* code : {"P1P3", "P3P4", "P4P5"})
        QCOMPARE(c.drawing().findLine(QLatin1String(code))->LineColor(), QColor(255, 0, 0));
    QCOMPARE(c.drawing().findLine(QStringLiteral("P1P2"))->LineWidth(), 2);
}

// A road that bends is drawn, hinted and marked along its way; its ends follow a dragged point
// while its bends stay, and an undone deletion brings it back bent.
void TestCanvas::roadIsDrawnAlongItsBends() {
    Canvas c;
    ProjectRows rows;
    rows.points = {{{}, QStringLiteral("西"), {}, 100, 100, true, false},
                   {{}, QStringLiteral("东"), {}, 300, 100, false, true},
                   {{}, QStringLiteral("南"), {}, 100, 300, false, false}};
    // P1P2 runs down to (200, 250) and back up; P1P3 is straight.
    rows.edges = {{0, 1, 400, 200, {}, {{200, 250}}}, {0, 2, 200, 200, {}, {}}};
    QVERIFY(replaceProject(c.form.ADOConnection1, ProjectId::User, rows));
    c.form.Button3Click();
    const auto hint = [&c](qreal x, qreal y) { return c.drawing().hintAt(QPointF(x, y)); };
    QCOMPARE(hint(150, 175), QStringLiteral("400")); // on the way down
    QCOMPARE(hint(250, 175), QStringLiteral("400")); // on the way up
    QCOMPARE(hint(200, 100), QString());             // where a straight line would run
    QCOMPARE(hint(100, 150), QStringLiteral("200"));

    c.button("Button11");
    QCOMPARE(c.dialogs.messages.last(), QStringLiteral("总长度：400\n\rP1--P2"));
    const QString file = c.dir.file(QStringLiteral("route.png"));
    saveDrawingPicture(c.drawing(), file);
    const QImage picture(file);
    const QPointF origin =
        c.drawing().drawnBounds().topLeft() - QPointF(PictureMargin, PictureMargin);
    const auto pixel = [&](qreal x, qreal y) {
        return picture.pixelColor((QPointF(x, y) - origin).toPoint());
    };
    QCOMPARE(pixel(150, 175), QColor(255, 0, 0));
    QCOMPARE(pixel(250, 175), QColor(255, 0, 0));
    QCOMPARE(pixel(200, 100), QColor(Qt::white));

    // P2 dragged down by 100: the piece from the bend to P2 follows, the bend stays.
    c.drag(c.at(300, 100), c.at(300, 200));
    QCOMPARE(hint(150, 175), QStringLiteral("400"));
    QCOMPARE(hint(250, 225), QStringLiteral("400"));
    QCOMPARE(hint(250, 175), QString());

    c.menu(c.centre(QStringLiteral("P2")).toPoint(), QStringLiteral("删除质点"));
    QCOMPARE(hint(150, 175), QString());
    c.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(hint(150, 175), QStringLiteral("400"));
    QCOMPARE(hint(250, 225), QStringLiteral("400"));
    QCOMPARE(readProject(c.form.ADOConnection1, ProjectId::User).edges.at(0).bends,
             (std::vector<QPoint>{{200, 250}}));
    QCOMPARE(c.dialogs.messages.last(), QStringLiteral("总长度：400\n\rP1--P2")); // no error since
}

// An edge made one-way, reversed (its ends, names and bends swapped, its code kept), dragged by
// its second end and made two-way again: each step is undone back to its rows and drawing and
// redone, and a full redraw draws what the edits drew.
void TestCanvas::directionSetReversedClearedAndUndone() {
    Canvas c;
    ProjectRows rows;
    rows.points = {{{}, QStringLiteral("西"), {}, 100, 100, false, false},
                   {{}, QStringLiteral("东"), {}, 300, 100, false, false},
                   {{}, QStringLiteral("南"), {}, 100, 300, false, false}};
    rows.edges = {{0, 1, 400, 400, {}, {{150, 250}, {250, 250}}}, {0, 2, 200, 200, {}, {}}};
    QVERIFY(replaceProject(c.form.ADOConnection1, ProjectId::User, rows));
    c.form.Button3Click();
    // Each edge as stored, and its line: the way from its first end, its arrow's heading.
    const auto state = [&c] {
        QStringList shown;
        for (const char* code : {"P1P2", "P1P3"}) {
            QString text =
                c.cell(QStringLiteral("select e.Ecode || ' ' || e.Pcode1 || '>' || e.Pcode2 || ' '"
                                      " || e.Pname1 || '>' || e.Pname2 || ' ' || e.oneway || ' ' ||"
                                      " coalesce(b.bends, '-') as v from edges as e left join"
                                      " edgebends as b on b.edgeid=e.id where e.dprid=1 and"
                                      " e.Ecode=?"),
                       {QLatin1String(code)})
                    .toString();
            const LineItem* line = c.drawing().findLine(QLatin1String(code));
            if (!line)
                return shown << text + QStringLiteral(" undrawn");
            QPointF middle, heading;
            if (line->sceneArrow(middle, heading))
                text += QStringLiteral(" arrow %1,%2")
                            .arg(qRound(heading.x()))
                            .arg(qRound(heading.y()));
            if (line->hasWay())
                for (const QPointF& at : line->scenePolyline())
                    text += QStringLiteral(" %1,%2").arg(at.x()).arg(at.y());
            shown << text;
        }
        return shown;
    };
    QList<QStringList> states{state()};
    const QPoint way = c.at(200, 250);      // the middle of P1P2's way
    const QPoint straight = c.at(100, 200); // the middle of P1P3
    c.menu(way, QStringLiteral("反向"));    // not offered on a two-way edge
    c.menu(way, QStringLiteral("设为单向（P1→P2）"));
    states << state();
    c.menu(way, QStringLiteral("反向"));
    c.menu(way, QString()); // shown, nothing chosen
    QCOMPARE(c.dialogs.menus.last().at(2), QStringLiteral("设为单向（P2→P1）"));
    states << state();
    // P1, now P1P2's second end, dragged: while it moves the way still runs from P2 through
    // the bends in their order.
    QTest::mousePress(c.viewport(), Qt::LeftButton, {}, c.at(100, 100));
    QTest::mouseMove(c.viewport(), c.at(100, 125));
    QTest::mouseMove(c.viewport(), c.at(100, 150));
    QCOMPARE(c.drawing().findLine(QStringLiteral("P1P2"))->scenePolyline(),
             (std::vector<QPointF>{{300, 100}, {250, 250}, {150, 250}, {100, 150}}));
    QTest::mouseRelease(c.viewport(), Qt::LeftButton, {}, c.at(100, 150));
    states << state();
    c.menu(straight, QStringLiteral("设为单向（P1→P3）"));
    c.menu(straight, QStringLiteral("反向"));
    states << state();
    c.menu(way, QStringLiteral("设为双向"));
    states << state();
    QVERIFY(c.dialogs.messages.isEmpty());
    QCOMPARE(c.undoStack().count(), 6);

    QCOMPARE(states.at(1).at(0), QStringLiteral("P1P2 P1>P2 西>东 1 150,250 250,250 arrow 1,0"
                                                " 100,100 150,250 250,250 300,100"));
    QCOMPARE(states.at(2).at(0), QStringLiteral("P1P2 P2>P1 东>西 1 250,250 150,250 arrow -1,0"
                                                " 300,100 250,250 150,250 100,100"));
    QCOMPARE(states.at(3).at(0), QStringLiteral("P1P2 P2>P1 东>西 1 250,250 150,250 arrow -1,0"
                                                " 300,100 250,250 150,250 100,150"));
    QCOMPARE(states.at(4).at(1), QStringLiteral("P1P3 P3>P1 南>西 1 - arrow 0,-1"));
    QCOMPARE(states.at(5).at(0), QStringLiteral("P1P2 P2>P1 东>西 0 250,250 150,250"
                                                " 300,100 250,250 150,250 100,150"));

    const auto check = [&](int at) {
        QCOMPARE(state(), states.at(at));
        c.button("Button3");
        QCOMPARE(state(), states.at(at));
    };
    const QList<int> commands{1, 1, 1, 2, 1}; // the steps each state took
    for (int at = int(states.size()) - 1; at > 0; --at) {
        for (int i = 0; i < commands.at(at - 1); ++i)
            c.key(Qt::Key_Z, Qt::ControlModifier);
        check(at - 1);
    }
    for (int at = 1; at < states.size(); ++at) {
        for (int i = 0; i < commands.at(at - 1); ++i)
            c.key(Qt::Key_Y, Qt::ControlModifier);
        check(at);
    }
}

// While the drawing holds nothing, the canvas says in grey how to begin; the first point takes the
// text away, all of it, and a cleared project brings it back. The text is no element of the
// drawing.
void TestCanvas::emptyCanvasSaysHowToBegin() {
    Canvas c;
    // The pixels of the canvas's middle, as the screen shows it, that differ from its background.
    const auto written = [&c] {
        QCoreApplication::processEvents();
        const QRect area(c.viewport()->mapTo(&c.form, QPoint()), c.viewport()->size());
        const QImage image = c.form.screen()->grabWindow(c.form.winId()).toImage().copy(area);
        const QRgb background = image.pixel(2, 2);
        const QRect middle(image.width() / 6, image.height() / 3, image.width() * 2 / 3,
                           image.height() / 3);
        int count = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                count += image.pixel(x, y) != background;
        return count;
    };
    const QString hint = c.view().emptyHint();
    for (const QString& step :
         {QStringLiteral("载入演示项目"), QStringLiteral("文件 → 导入…"), QStringLiteral("双击")})
        QVERIFY2(hint.contains(step), qPrintable(hint));
    QVERIFY(c.drawing().items().empty());
    QVERIFY2(written() > 200, "no text in the middle of the empty canvas");
    QVERIFY(c.view().pointAt(c.viewport()->rect().center()).isEmpty());

    c.doubleClick(c.at(20, 20));
    QVERIFY(c.drawing().findItem(QStringLiteral("P1")));
    QCOMPARE(c.view().emptyHint(), QString());
    QCOMPARE(written(), 0);

    // The point undone repaints its own place only; the text comes back whole all the same.
    c.key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(c.drawing().items().empty());
    QVERIFY(written() > 200);
    c.key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(c.drawing().findItem(QStringLiteral("P1")));
    QCOMPARE(written(), 0);

    c.button("Button4"); // clears the user project
    c.button("Button3"); // and draws it anew
    QVERIFY(c.drawing().items().empty());
    QCOMPARE(c.view().emptyHint(), hint);
    QVERIFY(written() > 200);
}

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
