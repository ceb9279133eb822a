// Around the main window's panel: the result dock, find, the menus' undo texts, the status bar
// and the window's settings.
#include "canvaseditor.h"
#include "database.h"
#include "dataset.h"
#include "findpointdialog.h"
#include "lineitem.h"
#include "pointsearch.h"
#include "projectcatalog.h"
#include "resultmodel.h"
#include "resultpanel.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"
#include "windowsettings.h"
#include "windowstatusbar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDockWidget>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QUndoStack>
#include <cmath>
#include <numeric>

namespace {

// Takes any QObject as owner, not just the form, because the find dialog's own buttons are looked
// up with it as well.
template <typename T> T* control(QObject& owner, const char* name) {
    T* found = owner.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

void trigger(TForm1& form, const char* action) {
    control<QAction>(form, action)->trigger();
}

// A line counts as marked only when it is both 4 wide and pure red. An edge not in the drawing
// gives false, so a negative check alone cannot tell an unmarked line from a missing one.
bool marked(TForm1& form, const QString& ecode) {
    const LineItem* line = form.drawing().findLine(ecode);
    return line && line->LineWidth() == 4 && line->LineColor() == QColor(255, 0, 0);
}

} // namespace

class TestPanel : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this slot by its name, once, before the first test.
    void initTestCase();
    void resultPanelKeepsEverySearch();
    void roadRouteIsToldAsDirections();
    void pointsMatching_data();
    void pointsMatching();
    void findShowsAndFlagsAPoint();
    void undoItemsNameTheirStep();
    void labelsMenuMirrorsTheBox();
    void statusBarFollowsTheCanvas();
    void windowSettingsReadBack();
    void windowsBesideTheDrawing_data();
    void windowsBesideTheDrawing();
    void zoomKeptPerProject_data();
    void zoomKeptPerProject();
    void docksGrowTheWindow_data();
    void docksGrowTheWindow();
};

// The organization and application names must be set before any QSettings is made without
// arguments, since they decide where it keeps its values. The clear drops what an earlier run
// left, so windowSettingsReadBack starts with nothing kept.
void TestPanel::initTestCase() {
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("lumbrel"));
    QCoreApplication::setApplicationName(QStringLiteral("lumbrel"));
    QSettings().clear();
}

// Two searches of the demonstration project, by the wave and by Dijkstra: both kept, each
// message as before; a row chosen marks its route, or says it belongs to another project.
void TestPanel::resultPanelKeepsEverySearch() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(!form.resultPanel().isVisible()); // hidden at start
    control<QRadioButton>(form, "RadioButton1")->click();
    form.Button11Click();
    control<QRadioButton>(form, "RadioButton6")->click(); // Dijkstra
    form.Button11Click();
    QCOMPARE(dialogs.messages.size(), 6);
    // The route has four points and therefore three edges. The table rows below must show the same
    // total of 672, once as text and once as the sum of the recorded lengths.
    QCOMPARE(dialogs.messages[2], QStringLiteral("总长度：672\n\rP1--P4--P7--P10"));

    const ResultModel& model = form.results();
    QCOMPARE(model.rowCount(), 2);
    // Reads a cell as the view would display it, so figures are compared as text.
    const auto cell = [&model](int row, int column) {
        return model.data(model.index(row, column)).toString();
    };
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(cell(row, ResultModel::Project), QStringLiteral("演示项目"));
        QCOMPARE(cell(row, ResultModel::Begin), QStringLiteral("P1 甲站"));
        QVERIFY(cell(row, ResultModel::End).startsWith(QStringLiteral("P10 ")));
        QCOMPARE(cell(row, ResultModel::Total), QStringLiteral("672"));
        QCOMPARE(cell(row, ResultModel::Points), QStringLiteral("4"));
        // The number of points settled differs between algorithms, so only its lower bound is
        // checked: the four points of the route must be among them.
        QVERIFY(cell(row, ResultModel::Settled).toInt() >= 4);
        const SearchRecord& record = model.record(row);
        QCOMPARE(record.edges.size(), 3);
        // The qint64(0) start value makes the whole sum run in 64 bits; a plain 0 would make it
        // run in int.
        QCOMPARE(std::accumulate(record.lengths.begin(), record.lengths.end(), qint64(0)), 672);
    }
    // Figures stand right-aligned, texts as the view places them.
    for (int column = 0; column < ResultModel::ColumnCount; ++column) {
        // A column that gives no alignment returns an empty variant, which reads as 0 and has no
        // right-align bit, so text columns pass without setting anything.
        const int alignment = model.data(model.index(0, column), Qt::TextAlignmentRole).toInt();
        // Relies on the order of the column enumeration: Total and whatever follows it are
        // figures, and the columns before it are texts.
        const bool figure = column >= ResultModel::Total;
        QVERIFY2(bool(alignment & Qt::AlignRight) == figure,
                 qPrintable(QStringLiteral("column %1").arg(column)));
    }
    QCOMPARE(cell(0, ResultModel::Algorithm), QStringLiteral("数据库波推法"));
    QCOMPARE(cell(1, ResultModel::Algorithm), QStringLiteral("Dijkstra算法"));

    // Chosen after a refresh, the first search's route is red again.
    trigger(form, "Results1");
    QVERIFY(form.resultPanel().isVisible());
    // The refresh takes the last search's red off the drawing. Without it the marks seen after
    // choose(0) could be left over from that search.
    form.Button3Click();
    QVERIFY(!marked(form, QStringLiteral("P1P4")));
    form.resultPanel().choose(0);
    for (const char* ecode : {"P1P4", "p4p7", "P7P10"})
        QVERIFY2(marked(form, QString::fromLatin1(ecode)), ecode);
    // An edge off the route stays plain, which rules out that choosing a row simply marks
    // everything.
    QVERIFY(!marked(form, QStringLiteral("P1P2")));
    QVERIFY(form.resultPanel().note().isEmpty());
    // Refreshed, then the row already chosen clicked: the route is red again.
    form.Button3Click();
    QVERIFY(!marked(form, QStringLiteral("P1P4")));
    QTableView* table = form.resultPanel().table();
    // The click goes to the viewport because visualRect is in its coordinates. Row 0 is already
    // the current one, so no change of row happens and the marking has to come from the click
    // itself.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      table->visualRect(model.index(0, ResultModel::Total)).center());
    QCOMPARE(form.resultPanel().chosenRow(), 0);
    QVERIFY(marked(form, QStringLiteral("P1P4")));
    const QString text = form.resultPanel().chosenText();
    QVERIFY(text.contains(QStringLiteral("P4 丁站\n")));
    QVERIFY(text.contains(QStringLiteral("边 P1P4，长度 ")));
    control<QPushButton>(form, "ResultCopy")->click();
    QCOMPARE(QApplication::clipboard()->text(), text);

    // In the user project the demonstration's route is not marked; the panel says why.
    control<QRadioButton>(form, "RadioButton2")->click();
    // Counted after the switch of project, so that only choose(1) is measured. Row 1 is taken
    // because row 0 is already chosen. The reason appears in the panel's note, and no message box
    // is raised.
    const int messages = dialogs.messages.size();
    form.resultPanel().choose(1);
    QVERIFY(form.resultPanel().note().contains(QStringLiteral("演示项目")));
    QCOMPARE(dialogs.messages.size(), messages);
}

// On a road network the chosen route is listed street by street, numbered, in place of its
// points; Ctrl+C in the dock copies it whole, as "复制" does, or what is selected of it.
void TestPanel::roadRouteIsToldAsDirections() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    // The key presses below depend on keyboard focus, which a widget has only while its window is
    // active.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    Database& db = form.ADOConnection1;
    // The project is fixed to 1 and six values are bound in the order of the columns: code, name,
    // x, y, begin flag, end flag.
    const QString point = QStringLiteral(
        "insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend) values (1,?,?,?,?,?,?)");
    db.exec(point, {QStringLiteral("P1"), QStringLiteral("东大街"), 0, 0, true, false});
    db.exec(point, {QStringLiteral("P2"), QStringLiteral("东大街/南大街"), 100, 0, false, false});
    // P1 to P2 runs 100 along x, P2 to P3 then 250 along growing y. As y grows downwards, towards
    // the south, someone heading east turns right at P2, which is what step 2 of the directions
    // must say.
    db.exec(point, {QStringLiteral("P3"), QStringLiteral("南大街"), 100, 250, false, true});
    const QString edge = QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,"
                                        "length,memo) values (1,?,?,?,TRUE,?,?)");
    // The memo carries the street's name and the length its metres: 100 on the first street, 250
    // on the second, as the directions repeat them.
    db.exec(edge, {QStringLiteral("P1P2"), QStringLiteral("P1"), QStringLiteral("P2"), 100,
                   QStringLiteral("东大街")});
    db.exec(edge, {QStringLiteral("P2P3"), QStringLiteral("P2"), QStringLiteral("P3"), 250,
                   QStringLiteral("南大街")});
    db.exec(
        QStringLiteral("insert into projectplaces (dprid, definition) values (1, 'lonlat v1')"));
    control<QRadioButton>(form, "RadioButton2")->click();
    form.Button11Click();
    trigger(form, "Results1");
    form.resultPanel().choose(0);

    const QString text = form.resultPanel().chosenText();
    // Only the end of the text is pinned down, so the lines above the directions may change
    // without breaking this check.
    QVERIFY2(text.endsWith(QStringLiteral("路线：\n"
                                          "1. 从 P1（东大街） 出发，沿 东大街 向东 100 米\n"
                                          "2. 右转进入 南大街 250 米\n"
                                          "3. 到达 P3（南大街）\n")),
             qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("边 P1P2")));
    QCOMPARE(control<QPlainTextEdit>(form, "ResultRoute")->toPlainText(), text);

    // Emptied before the copy, here and again below, because the same text left by an earlier copy
    // would make the comparison pass without the key doing anything.
    QApplication::clipboard()->clear();
    form.resultPanel().table()->setFocus();
    // A table view left to itself answers Ctrl+C by copying its current cell. The dock has to step
    // in first for the whole route to reach the clipboard.
    QTest::keyClick(form.resultPanel().table(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    // In the route's text: the whole route, or what is selected there.
    auto* route = control<QPlainTextEdit>(form, "ResultRoute");
    route->setFocus();
    QApplication::clipboard()->clear();
    // Nothing is selected yet, and a text box on its own copies nothing then, so the whole route
    // can only come from the dock.
    QTest::keyClick(route, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), text);
    const qsizetype step = text.indexOf(QStringLiteral("2. "));
    QTextCursor cursor = route->textCursor();
    // The first call sets the anchor at the start of step 2, the second stretches the selection up
    // to the line break without taking it in. That is why the expected text ends with the step's
    // last character.
    cursor.setPosition(int(step));
    cursor.setPosition(int(text.indexOf(u'\n', step)), QTextCursor::KeepAnchor);
    route->setTextCursor(cursor);
    QTest::keyClick(route, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("2. 右转进入 南大街 250 米"));
}

void TestPanel::pointsMatching_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    QTest::newRow("part of a name") << QStringLiteral("丁") << QStringList{QStringLiteral("P4")};
    // A search for p1 must find P1 and also P10, P11 and P12, because the text may be just a part
    // of the code. The list is compared in order.
    QTest::newRow("code in either case")
        << QStringLiteral("p1")
        << QStringList{QStringLiteral("P1"), QStringLiteral("P10"), QStringLiteral("P11"),
                       QStringLiteral("P12")};
    // Passed unescaped to a LIKE pattern, % would match every point and P_ every two-character
    // code beginning with P. Both must find nothing.
    QTest::newRow("wildcard taken literally") << QStringLiteral("%") << QStringList{};
    QTest::newRow("one character wildcard") << QStringLiteral("P_") << QStringList{};
    // A search text of blanks finds nothing, where an empty pattern would have listed every point.
    QTest::newRow("blank") << QStringLiteral("  ") << QStringList{};
}

void TestPanel::pointsMatching() {
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    TempWorkDir dir;
    // No window is needed here: opening a Database in an empty working folder already yields a
    // store with the demonstration project in it.
    Database db;
    db.open();
    QStringList found;
    for (const PointMatch& match : findPointsMatching(db, ProjectId::Demonstration, text))
        found << match.code;
    QCOMPARE(found, codes);
    // The user project's points are not the demonstration's.
    QVERIFY(findPointsMatching(db, ProjectId::User, QStringLiteral("P")).empty());
}

void TestPanel::findShowsAndFlagsAPoint() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    control<QRadioButton>(form, "RadioButton1")->click();
    trigger(form, "Find1");
    FindPointDialog* find = form.findDialog();
    QVERIFY(find && find->isVisible());
    // Setting the text fills the list at once; no button is pressed in between.
    find->textBox()->setText(QStringLiteral("丁站"));
    QCOMPARE(find->matchList()->count(), 1);
    // Moving to a row in the list is enough to select the point on the canvas.
    find->matchList()->setCurrentRow(0);
    QCOMPARE(form.view().selection(), QStringLiteral("P4"));
    // Centred on it, as far as the scroll bars reach.
    const QPoint shown = form.view().mapFromScene(QPointF(325, 255));
    QVERIFY(form.view().viewport()->rect().contains(shown));

    control<QPushButton>(*find, "FindSetBegin")->click();
    DataSet query(form.ADOConnection1);
    // Exactly one begin point may remain. The demonstration starts with P1 flagged, so setting P4
    // has to take the flag off P1 as well.
    query.open(QStringLiteral("select Pcode from points where dprid=2 and isbegin=TRUE"));
    QCOMPARE(query.recordCount(), 1);
    QCOMPARE(query.text(QStringLiteral("Pcode")), QStringLiteral("P4"));
    // The flag set from the dialog is a step that can be undone, named like those made on the
    // canvas.
    QCOMPARE(control<QAction>(form, "UndoAction")->text(), QStringLiteral("撤销 设 P4 为起点"));
    QVERIFY(dialogs.messages.isEmpty());
    // Another project shown: the demonstration's matches are gone from the list.
    control<QRadioButton>(form, "RadioButton2")->click();
    QCOMPARE(find->matchList()->count(), 0);
    // With no match left there is no point to flag, so the button must be disabled as well.
    QVERIFY(!control<QPushButton>(*find, "FindSetBegin")->isEnabled());
}

void TestPanel::undoItemsNameTheirStep() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    control<QRadioButton>(form, "RadioButton1")->click();
    auto* undo = control<QAction>(form, "UndoAction");
    auto* redo = control<QAction>(form, "RedoAction");
    // With nothing to undo the item shows the bare word and is disabled; a step's description is
    // added only while there is one.
    QCOMPARE(undo->text(), QStringLiteral("撤销"));
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Ctrl+Y is named outright, since the standard redo key of Qt differs from platform to
    // platform.
    QCOMPARE(redo->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Y));
    QVERIFY(form.canvas().movePoint(QStringLiteral("P3"), QPointF(200, 430)));
    QCOMPARE(undo->text(), QStringLiteral("撤销 移动质点 P3"));
    // The one undo moves the step's name from the undo item to the redo item.
    undo->trigger();
    QCOMPARE(undo->text(), QStringLiteral("撤销"));
    QCOMPARE(redo->text(), QStringLiteral("重做 移动质点 P3"));
    QVERIFY(redo->isEnabled());
}

void TestPanel::labelsMenuMirrorsTheBox() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    auto* box = control<QCheckBox>(form, "CheckBox1");
    auto* item = control<QAction>(form, "ShowLabels1");
    QVERIFY(item->isChecked());
    // Tried in both directions: the menu item unchecks the box, then the box checks the menu item
    // again. A link in one direction only would fail one of the two.
    item->trigger();
    QVERIFY(!box->isChecked());
    box->click();
    QVERIFY(item->isChecked());
}

void TestPanel::statusBarFollowsTheCanvas() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    WindowStatusBar& status = form.statusBarInfo();
    QVERIFY(status.projectText().startsWith(QStringLiteral("用户项目：0 个质点")));
    control<QRadioButton>(form, "RadioButton1")->click();
    DataSet query(form.ADOConnection1);
    query.open(QStringLiteral("select count(*) as n from points where dprid=2"));
    QVERIFY(status.projectText().startsWith(
        QStringLiteral("演示项目：%1 个质点").arg(query.integer(QStringLiteral("n")))));
    trigger(form, "ZoomIn1");
    // Refreshed by hand before the zoom is read, so the check does not depend on when the bar
    // brings itself up to date.
    status.refresh();
    // One step in multiplies the zoom by 1.25, so 100 % becomes 125 %.
    QCOMPARE(status.zoomText(), QStringLiteral("缩放 125%"));
    QWidget* viewport = form.view().viewport();
    const QPoint at = form.view().mapFromScene(QPointF(60, 270)); // P1
    // The event is built by hand and sent straight to the viewport, so the real mouse pointer
    // plays no part. sendEvent returns only after delivery, so the text can be read on the next
    // line.
    QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    // Going from scene to whole pixels and back loses at most half a pixel each way, which at 125
    // % is 0.4 of a unit, so the text still shows 60 and 270.
    QCOMPARE(status.pointerText(), QStringLiteral("x 60, y 270"));
    QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
    QCOMPARE(status.selectionText(), QStringLiteral("选中质点 P1"));
}

// Size, place and the dock, kept when the window closes and put back by the next one; the
// window's start state is not among them.
void TestPanel::windowSettingsReadBack() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    QRect kept;
    {
        // The inner scope ends the first window before the second is built, so what the second
        // finds can only have come through the settings.
        TForm1 form(&dialogs);
        form.rememberWindow(); // nothing kept yet: the start size stands
        QCOMPARE(form.width(), 971);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.resize(1100, 700);
        form.resultPanel().show();
        // Switched away from the start state on purpose: the second window must come up with the
        // user project all the same.
        control<QRadioButton>(form, "RadioButton1")->click();
        // Lets the resizing and the dock's layout finish, so the geometry noted is the one the
        // window closes with.
        QTest::qWait(50);
        kept = form.geometry();
        form.close();
    }
    QSettings settings;
    QVERIFY(settings.contains(QStringLiteral("window/geometry")));
    QVERIFY(settings.contains(QStringLiteral("window/state")));
    TForm1 form(&dialogs);
    form.rememberWindow();
    // Compared before show() as well as after it: the size must be right from the moment the
    // window first appears.
    QCOMPARE(form.size(), kept.size());
    form.show();
    QVERIFY(form.resultPanel().isVisible());
    QTest::qWait(50);
    QCOMPARE(form.size(), kept.size()); // the dock put back is not given its room twice
    QVERIFY(control<QRadioButton>(form, "RadioButton2")->isChecked());
    QCOMPARE(form.dprid(), QStringLiteral("1"));
    // Empties the store again, so that later tests do not meet this window's size and dock.
    settings.clear();
}

void TestPanel::windowsBesideTheDrawing_data() {
    QTest::addColumn<QString>("algorithm"); // of the search before, none when empty
    QTest::addColumn<QString>("opens");     // the action that opens the window, none when empty
    QTest::addColumn<QString>("window");    // its object name
    QTest::newRow("find") << QString() << QStringLiteral("Find1")
                          << QStringLiteral("FindPointDialog");
    QTest::newRow("all routes") << QStringLiteral("RadioButton5") << QStringLiteral("AllRoutes1")
                                << QStringLiteral("AllRoutesDialog");
    // No action is named for this row: the search itself brings the window up.
    QTest::newRow("distances") << QStringLiteral("RadioButton9") << QString()
                               << QStringLiteral("DistanceMatrixWindow");
}

// The windows that point at something on the drawing open whole on the screen and leave the
// canvas's middle, where a point found is centred, in view.
void TestPanel::windowsBesideTheDrawing() {
    QFETCH(QString, algorithm);
    QFETCH(QString, opens);
    QFETCH(QString, window);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QRadioButton>(form, "RadioButton1")->click();
    // The order matters for the rows with an algorithm: the search must have run before the window
    // that shows its result is opened.
    if (!algorithm.isEmpty()) {
        control<QRadioButton>(form, qPrintable(algorithm))->click();
        form.Button11Click();
    }
    if (!opens.isEmpty())
        trigger(form, qPrintable(opens));
    QWidget* shown = nullptr;
    // Goes through all top-level windows of the application, so it does not matter whose child the
    // window is. One that exists but is hidden does not count.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == window && top->isVisible())
            shown = top;
    QVERIFY(shown);
    // The frame's size is reliable only once the window is on the screen, hence the wait before it
    // is read.
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    const QRect frame = shown->frameGeometry();
    QVERIFY(form.screen()->availableGeometry().contains(frame));
    QWidget* canvas = form.view().viewport();
    // The frame is in screen coordinates, so the canvas's middle is converted to them before the
    // two are compared.
    QVERIFY2(!frame.contains(canvas->mapToGlobal(canvas->rect().center())),
             qPrintable(QStringLiteral("%1, %2 %3 x %4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
}

void TestPanel::zoomKeptPerProject_data() {
    QTest::addColumn<bool>("ownProject"); // the second project one of its own, else the user's
    QTest::newRow("demonstration and user projects") << false;
    QTest::newRow("demonstration and a project of its own") << true;
}

// Each project shown again at the zoom it was left at, a project never shown at 100 %; 实际大小
// (Ctrl+1) goes back to 100 %.
void TestPanel::zoomKeptPerProject() {
    QFETCH(bool, ownProject);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Created in both cases but opened in only one. Creating it does not bring it on show.
    const ProjectId own = createProject(form.ADOConnection1, QStringLiteral("甲"));
    const auto showDemonstration = [&] { control<QRadioButton>(form, "RadioButton1")->click(); };
    const auto showOther = [&] {
        if (ownProject)
            form.openProject(own);
        else
            control<QRadioButton>(form, "RadioButton2")->click();
    };
    // Rounded to whole percent: two steps in give 1.25 x 1.25 = 1.5625, shown as 156, and one step
    // out from 100 gives 80.
    const auto percent = [&form] { return std::lround(form.view().zoom() * 100); };

    showDemonstration();
    trigger(form, "ZoomIn1");
    trigger(form, "ZoomIn1");
    QCOMPARE(percent(), 156);
    // The scene point in the middle of the canvas is noted too, since a project must come back at
    // its place and not just at its zoom.
    const QPointF middle = form.view().mapToScene(form.view().viewport()->rect().center());
    showOther();
    QCOMPARE(percent(), 100);
    trigger(form, "ZoomOut1");
    QCOMPARE(percent(), 80);
    showDemonstration();
    QCOMPARE(percent(), 156);
    QPointF back = form.view().mapToScene(form.view().viewport()->rect().center());
    // Scroll bars move in whole pixels, so the place may be slightly off. At 156 % two scene units
    // are about three pixels.
    QVERIFY2(QLineF(back, middle).length() < 2, qPrintable(QStringLiteral("%1, %2 for %3, %4")
                                                               .arg(back.x())
                                                               .arg(back.y())
                                                               .arg(middle.x())
                                                               .arg(middle.y())));
    showOther();
    QCOMPARE(percent(), 80);

    auto* actual = control<QAction>(form, "ActualSize1");
    QCOMPARE(actual->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_1));
    actual->trigger();
    QCOMPARE(percent(), 100);
    // Zoomed in first, so that the key has something to put back; at 100 % the check would pass
    // without it.
    trigger(form, "ZoomIn1");
    QTest::keyClick(form.view().viewport(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(percent(), 100);
}

void TestPanel::docksGrowTheWindow_data() {
    QTest::addColumn<QString>("opens"); // the action that opens the dock
    QTest::addColumn<bool>("atCorner"); // the window at the screen's bottom right corner
    QTest::newRow("results") << QStringLiteral("Results1") << false;
    QTest::newRow("player") << QStringLiteral("WaveStep1") << false;
    QTest::newRow("results at the screen's corner") << QStringLiteral("Results1") << true;
    QTest::newRow("player at the screen's corner") << QStringLiteral("WaveStep1") << true;
}

// A dock opened under the drawing grows the window by its height, within the screen, and the
// drawing keeps its size; the panel keeps its place at the right, whole and uncovered. Closing
// the dock gives the room back.
void TestPanel::docksGrowTheWindow() {
    QFETCH(QString, opens);
    QFETCH(bool, atCorner);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    control<QRadioButton>(form, "RadioButton1")->click();
    const QRect screen = form.screen()->availableGeometry();
    // The window moves by the distance between its frame's bottom right corner and the screen's. A
    // frame ending at (1000, 800) on a screen ending at (1399, 899) moves by (399, 99) from where
    // it stands.
    if (atCorner)
        form.move(screen.bottomRight() - form.frameGeometry().bottomRight() + form.pos());
    QTest::qWait(50);
    const QSize window = form.size();
    const QSize drawing = form.view().viewport()->size();
    auto* panel = control<QWidget>(form, "Panel1");
    // The dock, the view and the panel may have different parents, so their places are brought
    // into the form's coordinates before they are compared.
    const auto placeOf = [&form](const QWidget* widget) {
        return QRect(widget->mapTo(&form, QPoint()), widget->size());
    };
    const QRect panelBefore = placeOf(panel);
    QCOMPARE(panelBefore.right(), form.rect().right());

    control<QAction>(form, qPrintable(opens))->trigger();
    // The cast gives both branches of the choice one type. The player is looked up after the
    // action has run and may be null, which the next check catches.
    QDockWidget* dock = opens == QLatin1String("Results1")
                            ? static_cast<QDockWidget*>(&form.resultPanel())
                            : form.findChild<QDockWidget*>(QStringLiteral("WavePlayer"));
    QVERIFY(dock && dock->isVisible());
    // The window grows over several rounds of layout, so the check is repeated while events run,
    // until the sizes agree or the time is up.
    QTRY_COMPARE(form.view().viewport()->size(), drawing);
    QCOMPARE(form.width(), window.width());
    const int grown = form.height() - window.height();
    // The growth must cover the dock's height with at most 12 pixels over, for what lies between
    // dock and drawing: a dock of 200 allows 200 to 212.
    QVERIFY2(grown >= dock->height() && grown <= dock->height() + 12,
             qPrintable(QStringLiteral("%1 for a dock of %2").arg(grown).arg(dock->height())));
    // At the corner there is no room below, so the window can pass this only by moving up as it
    // grows.
    QVERIFY(screen.contains(form.frameGeometry()));
    // Under the drawing alone: the panel keeps its width, its place and every control.
    const QRect dockPlace = placeOf(dock);
    QVERIFY(!dockPlace.intersects(placeOf(panel)));
    QCOMPARE(dockPlace.left(), placeOf(&form.view()).left());
    QVERIFY(dockPlace.right() < panelBefore.left());
    // Only the corner and the width are held fixed, since the panel's height may follow the
    // window's.
    QCOMPARE(placeOf(panel).topLeft(), panelBefore.topLeft());
    QCOMPARE(panel->width(), 185);
    // The group box ends at y 532 (392 + 141 - 1), so a panel at least that high shows it uncut.
    QVERIFY(panel->height() >= control<QWidget>(form, "GroupBox3")->geometry().bottom());
    if (opens == QLatin1String("Results1")) {
        // Every column at its own width.
        QTableView* table = form.resultPanel().table();
        // The header's length is the sum of the column widths. Within the viewport's width, no
        // column has to be scrolled to.
        QVERIFY(table->horizontalHeader()->length() <= table->viewport()->width());
    }

    dock->close();
    QTRY_COMPARE(form.size(), window);
    QTRY_COMPARE(form.view().viewport()->size(), drawing);
}

// A screen of 1400 by 900 on the offscreen platform, as on a small desktop: room for the docks.
int main(int argc, char** argv) {
    // Declared before the application so that it is destroyed after it: the folder with the screen
    // description lasts as long as the platform may read it.
    QTemporaryDir config;
    // Only the plain value is replaced. A real display, or an offscreen setting that already
    // carries options, is left alone.
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        QFile file(config.filePath(QStringLiteral("screen.json")));
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1400,)"
                       R"( "height": 900, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        // Closing writes out the buffered text, so the file is complete before the platform reads
        // it.
        file.close();
        // Must happen before QApplication is constructed, which is when the platform plugin is
        // chosen and given its options. QTEST_MAIN would construct the application itself and
        // leave no place for this, hence the main written out here.
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(file.fileName()));
    }
    QApplication app(argc, argv);
    TestPanel test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_panel.moc"
