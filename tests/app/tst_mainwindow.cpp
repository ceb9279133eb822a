// The main window: its state at start, project and length-mode switches, clearing the user project.
#include "dataset.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "translations.h"
#include "windowstatusbar.h"

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QGraphicsView>
#include <QGroupBox>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {

// The query must alias its count as n, because the value is read back under that name. It goes
// through the form's own connection, so the tests look at the same store the form's handlers write
// to.
int countOf(TForm1& form, const QString& sql) {
    DataSet query(form.ADOConnection1);
    query.open(sql);
    return query.integer(QStringLiteral("n"));
}

// Finds a control by object name and type together, at any depth below the form. A control of that
// name but another type counts as missing. Callers use the result without a null check, since a
// miss never returns.
template <typename T> T* control(TForm1& form, const char* name) {
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    // qFatal ends the whole test program. QVERIFY would not do here: it leaves the function with a
    // bare return, which a function returning a pointer cannot have.
    if (!found)
        qFatal("no control %s", name);
    return found;
}

} // namespace

// Each test that needs a window builds its own TempWorkDir, then ScriptedDialogs, then TForm1, in
// that order. Locals are destroyed in reverse, so the form goes first, while the dialogs it points
// to and its working folder still exist.
class TestMainWindow : public QObject {
    Q_OBJECT

private slots:
    void stateAtStart();
    void switchingProjectAndMode();
    // QTest pairs this with clearUserProject by the _data suffix: it supplies the rows and is not
    // run as a test itself. Renaming one without the other breaks the pair.
    void clearUserProject_data();
    void clearUserProject();
    void clearingIsAllOrNothing();
    void standardButtonsInChinese();
    void instructionsDocument();
    void brokenStoreGivesErrorsNotCrashes();
    void aboutNamesTheStoreEngine();
};

void TestMainWindow::stateAtStart() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // The project number is kept as text: "1" is the user project, chosen by RadioButton2, and "2"
    // the demonstration, chosen by RadioButton1.
    QCOMPARE(form.dprid(), QStringLiteral("1"));
    QVERIFY(form.handEnteredLengths());
    QVERIFY(control<QRadioButton>(form, "RadioButton2")->isChecked());
    QVERIFY(!control<QRadioButton>(form, "RadioButton1")->isChecked());
    QVERIFY(control<QRadioButton>(form, "RadioButton4")->isChecked());
    QVERIFY(control<QCheckBox>(form, "CheckBox1")->isChecked());
    QVERIFY(form.drawing().items().empty());
    QVERIFY(dialogs.messages.isEmpty());
    QCOMPARE(form.windowTitle().contains(QStringLiteral("V1.0")), true);
    QCOMPARE(control<QWidget>(form, "Panel1")->width(), 185);
    QCOMPARE(control<QPushButton>(form, "Button11")->text(), QStringLiteral("求最短路"));
    QCOMPARE(control<QPushButton>(form, "Button11")->geometry(), QRect(16, 364, 161, 25));
    // Two for the project, two for the length mode and six for the algorithm make ten. A radio
    // button added anywhere in the window changes this count.
    QCOMPARE(form.findChildren<QRadioButton*>().size(), 10);
    // The algorithm group: enabled, the wave first and checked, then the five in their order;
    // it grows by one row below the search button, which keeps its place.
    auto* group = control<QGroupBox>(form, "GroupBox3");
    QCOMPARE(group->title(), QStringLiteral("算法选择"));
    QCOMPARE(group->geometry(), QRect(16, 392, 161, 141));
    QVERIFY(group->isEnabled());
    QStringList captions;
    // The children come in the order the group holds them, so comparing the collected captions
    // with the list below checks their order as well as their wording.
    for (QRadioButton* choice : group->findChildren<QRadioButton*>()) {
        QVERIFY(choice->isEnabled());
        captions << choice->text();
    }
    QCOMPARE(captions, (QStringList{QStringLiteral("数据库波推法"), QStringLiteral("Dijkstra算法"),
                                    QStringLiteral("A-Star算法"), QStringLiteral("Bellmanford算法"),
                                    QStringLiteral("Floyd算法"), QStringLiteral("Johnson算法")}));
    QVERIFY(group->findChildren<QRadioButton*>().front()->isChecked());
    QCOMPARE(form.algorithm(), SearchAlgorithm::Wave);
    // Switching choice runs nothing.
    QSignalSpy redraws(&form, &TForm1::refreshed);
    // Index 2 is the third caption above, A-Star. The spy is set up just before, so the count of 0
    // covers this click alone.
    group->findChildren<QRadioButton*>().at(2)->click();
    QCOMPARE(form.algorithm(), SearchAlgorithm::AStar);
    QCOMPARE(redraws.count(), 0);
    QVERIFY(dialogs.messages.isEmpty());
    // These four dialogs must already exist as children of the form at start, merely hidden: the
    // lookup ends the program if one has not been created.
    for (const char* name : {"F_P", "F_E", "F_begin", "F_end"})
        QVERIFY(!control<QDialog>(form, name)->isVisible());
}

// Follows one redraw counter through all the clicks: 1, 1, 2, 3, 3, 4. A real switch of project or
// mode adds exactly one, and a click on the button already checked adds nothing.
void TestMainWindow::switchingProjectAndMode() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QSignalSpy redraws(&form, &TForm1::refreshed);

    auto* demo = control<QRadioButton>(form, "RadioButton1");
    auto* user = control<QRadioButton>(form, "RadioButton2");
    QTest::mouseClick(demo, Qt::LeftButton);
    QCOMPARE(form.dprid(), QStringLiteral("2"));
    QCOMPARE(redraws.count(), 1);
    QTest::mouseClick(demo, Qt::LeftButton); // already checked: nothing runs
    QCOMPARE(redraws.count(), 1);
    QTest::mouseClick(user, Qt::LeftButton);
    QCOMPARE(form.dprid(), QStringLiteral("1"));
    QCOMPARE(redraws.count(), 2);

    // RadioButton3 and RadioButton4 choose the length mode. The switch redraws too, but the
    // project number must stay at "1".
    QTest::mouseClick(control<QRadioButton>(form, "RadioButton3"), Qt::LeftButton);
    QVERIFY(!form.handEnteredLengths());
    QCOMPARE(form.dprid(), QStringLiteral("1"));
    QCOMPARE(redraws.count(), 3);
    QTest::mouseClick(control<QRadioButton>(form, "RadioButton3"), Qt::LeftButton);
    QCOMPARE(redraws.count(), 3);
    QTest::mouseClick(control<QRadioButton>(form, "RadioButton4"), Qt::LeftButton);
    QVERIFY(form.handEnteredLengths());
    QCOMPARE(redraws.count(), 4);
    // The two pairs are independent.
    QVERIFY(user->isChecked());
    QVERIFY(dialogs.messages.isEmpty());
}

// The column's type and name must match the QFETCH in the test. Both rows clear project 1; they
// differ only in which project is on show when the button is pressed.
void TestMainWindow::clearUserProject_data() {
    QTest::addColumn<bool>("demoCurrent");
    QTest::newRow("user project current") << false;
    QTest::newRow("demonstration project current") << true;
}

void TestMainWindow::clearUserProject() {
    QFETCH(bool, demoCurrent);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    if (demoCurrent)
        QTest::mouseClick(control<QRadioButton>(form, "RadioButton1"), Qt::LeftButton);

    // Two points and one edge go to project 1. The rows for islink and path name no project, and
    // the test expects them to outlive the clearing, one row each.
    DataSet seed(form.ADOConnection1);
    seed.execute(QStringLiteral(
        "insert into points (dprid, Pcode, Pname) values (1,'P1','P1'),(1,'P2','P2')"));
    seed.execute(QStringLiteral(
        "insert into edges (dprid, Ecode, Pcode1, Pcode2) values (1,'P1P2','P1','P2')"));
    seed.execute(QStringLiteral("insert into islink (pa, pb) values ('P1','P2')"));
    seed.execute(
        QStringLiteral("insert into path (pcode, subpcode, ecode) values ('P2','P1','P1P2')"));
    // Counted beforehand, not written in as numbers, so the test holds whatever the demonstration
    // project contains.
    const int demoPoints =
        countOf(form, QStringLiteral("select count(*) as n from points where dprid=2"));
    const int demoEdges =
        countOf(form, QStringLiteral("select count(*) as n from edges where dprid=2"));

    // The seed rows went straight to the store, past the form. The call stands before the spy is
    // created, so its redraw is not counted against the clearing.
    form.Button3Click(); // the status bar counts the rows seeded
    const QString userBefore = QStringLiteral("用户项目：2 个质点");
    const QString shownAfter = demoCurrent ? QStringLiteral("演示项目：%1 个质点").arg(demoPoints)
                                           : QStringLiteral("用户项目：0 个质点，0 条边");
    // With the demonstration current the user project's text must be absent, so this also proves
    // that the status bar speaks of the current project and not of the one about to be cleared.
    QCOMPARE(form.statusBarInfo().projectText().startsWith(userBefore), !demoCurrent);

    QSignalSpy redraws(&form, &TForm1::refreshed);
    const size_t itemsBefore = form.drawing().items().size();
    QTest::mouseClick(control<QPushButton>(form, "Button4"), Qt::LeftButton);
    // The counts shown are the store's at once, with no refresh.
    QVERIFY2(form.statusBarInfo().projectText().startsWith(shownAfter),
             qPrintable(form.statusBarInfo().projectText()));

    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from points where dprid=1")), 0);
    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from edges where dprid=1")), 0);
    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from points where dprid=2")),
             demoPoints);
    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from edges where dprid=2")),
             demoEdges);
    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from islink")), 1);
    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from path")), 1);
    // Clearing rows does not redraw: the signal stays silent and the drawing keeps as many items
    // as before, even when the cleared project is the one on show. Only the status bar's counts
    // change.
    QCOMPARE(redraws.count(), 0);
    QCOMPARE(form.drawing().items().size(), itemsBefore);
    QCOMPARE(form.dprid(), demoCurrent ? QStringLiteral("2") : QStringLiteral("1"));
    QVERIFY(dialogs.messages.isEmpty());
}

void TestMainWindow::clearingIsAllOrNothing() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    DataSet seed(form.ADOConnection1);
    seed.execute(QStringLiteral(
        "insert into points (dprid, Pcode, Pname) values (1,'P1','P1'),(1,'P2','P2')"));
    seed.execute(QStringLiteral(
        "insert into edges (dprid, Ecode, Pcode1, Pcode2) values (1,'P1P2','P1','P2')"));
    // The edges cannot be deleted (as on a full disk): the points must stay with them.
    refuseInStore(form.ADOConnection1, QStringLiteral("edges"), QStringLiteral("delete"),
                  QStringLiteral("database or disk is full"));

    QTest::mouseClick(control<QPushButton>(form, "Button4"), Qt::LeftButton);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(tellsStoreError(dialogs.messages[0], QStringLiteral("database or disk is full")),
             qPrintable(dialogs.messages[0]));
    // This is the check that matters: the edge would survive the refused delete in any case, but
    // both points remain only if their deletion is undone or never begun.
    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from points where dprid=1")), 2);
    QCOMPARE(countOf(form, QStringLiteral("select count(*) as n from edges where dprid=1")), 1);
}

void TestMainWindow::standardButtonsInChinese() {
    // Installed before the message box is built, so that its buttons are created with the
    // translations already in place.
    QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::NoIcon, QString(), QString(),
                    QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Ok)->text(), QStringLiteral("确定"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    // Yes and No carry their keyboard mnemonics: "是(&Y)", "否(&N)".
    QVERIFY(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("是")));
    QVERIFY(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("否")));
}

// The same button has two outcomes, tried in turn on one form: the built-in help window while the
// folder holds no document, and the document itself once there is one.
void TestMainWindow::instructionsDocument() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    auto* button = control<QPushButton>(form, "Button1");
    // Without a document in the working folder, the built-in instructions show in a window.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(dialogs.openedDocuments.isEmpty());
    QVERIFY(dialogs.messages.isEmpty());
    auto* help = form.findChild<QDialog*>(QStringLiteral("HelpWindow"));
    QVERIFY(help && help->isVisible());
    const QString shown = help->findChild<QPlainTextEdit*>()->toPlainText();
    QVERIFY2(shown.contains(QStringLiteral("求最短路")), qPrintable(shown.left(200)));
    help->close();

    // An empty file is enough, as its content plays no part. It is created while the form is
    // already alive, so the button has to look in the folder at each click and not once at start.
    QFile document(dir.file(QStringLiteral("说明.txt")));
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();
    QTest::mouseClick(button, Qt::LeftButton);
    // The list holds exactly one entry, so the first click added none.
    QCOMPARE(dialogs.openedDocuments, QStringList{dir.file(QStringLiteral("说明.txt"))});
}

void TestMainWindow::brokenStoreGivesErrorsNotCrashes() {
    // The test damages a store kept as a file, which a run against a server does not use, so it is
    // skipped before anything is set up.
    SKIP_ON_SERVER();
    TempWorkDir dir;
    // The junk must be in place before the form is built: the constructor opens the store, as the
    // one message straight after it shows.
    QFile junk(dir.file(QStringLiteral("lumbrel.mdb")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a database");
    junk.close();

    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY(form.isEnabled());
    QTest::mouseClick(control<QPushButton>(form, "Button4"), Qt::LeftButton);
    QCOMPARE(dialogs.messages.size(), 2);
    // Pressing the button on a store that never opened reports the same text as at start, not some
    // follow-on error.
    QCOMPARE(dialogs.messages.at(1), dialogs.messages.at(0));

    // The unreadable file must be left byte for byte as it was: neither replaced by a new store
    // nor partly overwritten.
    QVERIFY(junk.open(QIODevice::ReadOnly));
    QCOMPARE(junk.readAll(), QByteArray("this is not a database"));
}

// "关于" names the engine the open store runs on, with its version, and every library the
// program carries with its licence.
void TestMainWindow::aboutNamesTheStoreEngine() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.About1Click();
    QCOMPARE(dialogs.messages.size(), 1);
    const QString& about = dialogs.messages[0];
    // PostgreSQL is expected with a two-part version, SQLite with a three-part one beginning with
    // 3. The closing line break in the pattern makes sure that nothing follows the number on its
    // line.
    const QRegularExpression engine(testsOnServer()
                                        ? QStringLiteral("数据库：PostgreSQL \\d+\\.\\d+\\n")
                                        : QStringLiteral("数据库：SQLite 3\\.\\d+\\.\\d+\\n"));
    QVERIFY2(engine.match(about).hasMatch(), qPrintable(about));
    // The blank after each name requires the name to stand as a word with something after it. On
    // failure the name itself is the message.
    for (const char* library : {"Qt ", "SQLite ", "libpq ", "Boost ", "libosmium ", "protozero "})
        QVERIFY2(about.contains(QLatin1String(library)), library);
}

// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file; without
// it the class's meta-object code would not be linked in.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
