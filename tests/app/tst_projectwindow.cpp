// The window's projects: the menu 项目, import as a new project, recent imports and the folders
// remembered, files from the command line and dropped onto the window, and the command line.
#include "canvaseditor.h"
#include "commandline.h"
#include "filehistory.h"
#include "projectcatalog.h"
#include "projectlistdialog.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>
#include <QUrl>

namespace {

// Three points, two edges with whole lengths.
const QByteArray triangleFile =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<graphml xmlns='http://graphml.graphdrawing.org/xmlns'>\n"
    "<key id='d0' for='node' attr.name='x' attr.type='double'/>\n"
    "<key id='d1' for='node' attr.name='y' attr.type='double'/>\n"
    "<key id='d3' for='edge' attr.name='weight' attr.type='double'/>\n"
    "<graph edgedefault='undirected'>\n"
    "<node id='a'><data key='d0'>10</data><data key='d1'>20</data></node>\n"
    "<node id='b'><data key='d0'>110</data><data key='d1'>20</data></node>\n"
    "<node id='c'><data key='d0'>10</data><data key='d1'>90</data></node>\n"
    "<edge source='b' target='a'><data key='d3'>12</data></edge>\n"
    "<edge source='a' target='c'><data key='d3'>7</data></edge>\n"
    "</graph></graphml>\n";

// Writes the triangle under the given name and returns its full path. The QFile closes when the
// function returns, so the content is on disk before a caller hands the path to an import.
QString writeGraph(const TempWorkDir& dir, const QString& name) {
    const QString path = dir.file(name);
    QFile file(path);
    // qFatal ends the whole run, since a QVERIFY macro cannot be used in a function that returns a
    // value.
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(triangleFile);
    return path;
}

// Fires a menu command by its object name, as a user's click would. By default a failing QVERIFY2
// returns from this helper alone: the failure is recorded, but the calling test goes on to its
// next line.
void trigger(TForm1& form, const char* action) {
    QAction* found = form.findChild<QAction*>(QString::fromLatin1(action));
    QVERIFY2(found, action);
    // QAction::trigger does nothing on a disabled action, so without this check a command that is
    // wrongly greyed out would show up only as a puzzling later mismatch.
    QVERIFY2(found->isEnabled(), action);
    found->trigger();
}

// The name must be that of a radio button in the form; the pointer found is used without a check.
bool checked(TForm1& form, const char* radio) {
    return form.findChild<QRadioButton*>(QString::fromLatin1(radio))->isChecked();
}

// Fresh settings for each test: no recent files, no folders.
void clearSettings() {
    // A default QSettings takes its place from the organization and application names, so this
    // clears the run's own settings once initTestCase has set both.
    QSettings().clear();
}

} // namespace

// Qt Test runs the slots in the order declared and calls init before each of them, and before each
// row of a data table. The window tests build the folder, then the scripted dialogs, then the
// form; destruction runs the other way, so the form goes before the dialogs it points to and
// before the folder holding its store.
class TestProjectWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init() { clearSettings(); }
    void projectMenuWorksOnTheOpenProject();
    void listOpensRowDoubleClicked();
    void longNamesAreRefusedInTheDialog_data();
    void longNamesAreRefusedInTheDialog();
    void namesFromFilesAndCopiesAreShortened();
    void commandsWorkOnTheOpenProject_data();
    void commandsWorkOnTheOpenProject();
    void importOffersNewProjectBesideReplacing();
    void exportProposesProjectNameInLastFolder();
    void recentImportsAndFoldersAreKept();
    void filesFromCommandLineAndDrop();
    void otherStoreIsNamed();
    void commandLineIsRead_data();
    void commandLineIsRead();
    void helpAlignsItsDescriptions();
    void programAnswersWithoutDisplay_data();
    void programAnswersWithoutDisplay();
};

// Runs once, before the first init, so that the clearing there already works on the names set
// here.
void TestProjectWindow::initTestCase() {
    QCoreApplication::setOrganizationName(QStringLiteral("lumbrel"));
    // Settings of this run's own, in the test folder of the settings.
    QCoreApplication::setApplicationName(
        QStringLiteral("lumbrel-projects-%1").arg(QCoreApplication::applicationPid()));
}

void TestProjectWindow::cleanupTestCase() {
    // The temporary QSettings is gone at the end of this line, so nothing is left to write the
    // file again after it is removed.
    const QString file = QSettings().fileName();
    QFile::remove(file);
}

// New, open, rename, copy and delete, with the radio buttons, the title, the drawing and the
// undo stack following the open project; the built-in projects are never renamed or deleted.
void TestProjectWindow::projectMenuWorksOnTheOpenProject() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // The title while a built-in project is open; later steps compare with it to see that a user
    // project's name has left the title again.
    const QString baseTitle = form.windowTitle();
    QVERIFY(!form.findChild<QAction*>(QStringLiteral("RenameProject1"))->isEnabled());
    QVERIFY(!form.findChild<QAction*>(QStringLiteral("DeleteProject1"))->isEnabled());

    // Two points 50 apart, at x 10 and 60, and one edge of length 50 from index 0 to index 1. The
    // drawing is expected to show that edge as P1P2.
    const ProjectId made =
        *createProjectFrom(form.ADOConnection1, QStringLiteral("河网"),
                           {{{{}, QStringLiteral("甲"), {}, 10, 10, true, false},
                             {{}, QStringLiteral("乙"), {}, 60, 10, false, true}},
                            {{0, 1, 50, {}, {}, {}}},
                            1});
    // An edit on the user project is on the undo stack until the project changes.
    form.canvas().undoStack()->push(new QUndoCommand(QStringLiteral("某个编辑")));
    // The scripted dialogs hand out queued answers in place of a user; what they were asked is
    // kept in lists such as projectLists, inputValues and questions.
    dialogs.projectChoices = {made};
    trigger(form, "OpenProject1");
    QCOMPARE(dialogs.projectLists.size(), 1);
    // The two built-in projects and the one just made, which is listed after them.
    QCOMPARE(dialogs.projectLists[0].size(), size_t(3));
    QCOMPARE(dialogs.projectLists[0][2].name, QStringLiteral("河网"));
    QCOMPARE(form.project(), made);
    QVERIFY(!checked(form, "RadioButton1") && !checked(form, "RadioButton2"));
    QVERIFY2(form.windowTitle().contains(QStringLiteral("河网")), qPrintable(form.windowTitle()));
    // The pushed edit belonged to the project left behind; undoing it here would act on the wrong
    // project.
    QCOMPARE(form.canvas().undoStack()->count(), 0);
    QVERIFY(form.drawing().findLine(QStringLiteral("P1P2")));

    dialogs.inputs = {QStringLiteral("运河")};
    trigger(form, "RenameProject1");
    // The rename dialog starts with the present name, so the user edits it rather than typing it
    // anew.
    QCOMPARE(dialogs.inputValues.last(), QStringLiteral("河网"));
    QVERIFY(form.windowTitle().contains(QStringLiteral("运河")));

    // Copying asks for no name and opens the copy, so form.project() gives the new id straight
    // after.
    trigger(form, "CopyProject1");
    const ProjectId copy = form.project();
    QCOMPARE(projectName(form.ADOConnection1, copy), QStringLiteral("运河 副本"));
    QVERIFY(form.drawing().findLine(QStringLiteral("P1P2")));

    // Answers are taken in order: the first delete is declined, the second confirmed.
    dialogs.confirmations = {false, true};
    trigger(form, "DeleteProject1");
    QCOMPARE(form.project(), copy); // declined: nothing went
    trigger(form, "DeleteProject1");
    // The question names the project and counts what would be lost, here the 2 points and 1 edge
    // that came over with the copy.
    QVERIFY2(
        dialogs.questions.last().contains(QStringLiteral("“运河 副本”和它的 2 个质点、1 条边")),
        qPrintable(dialogs.questions.last()));
    // With the open project deleted, the window falls back to the user project, and its radio
    // button and the plain title come back with it.
    QCOMPARE(form.project(), ProjectId::User);
    QVERIFY(checked(form, "RadioButton2"));
    QCOMPARE(form.windowTitle(), baseTitle);
    // An id that is no longer in the store gives an empty name.
    QCOMPARE(projectName(form.ADOConnection1, copy), QString());

    // The radio buttons still choose the built-in projects, from any project.
    form.openProject(made);
    // Opening the made project has unchecked both buttons, so this is a real change of state and
    // the button's signal fires.
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->setChecked(true);
    QCOMPARE(form.project(), ProjectId::Demonstration);
    QCOMPARE(form.windowTitle(), baseTitle);

    dialogs.inputs = {QStringLiteral("空的")};
    trigger(form, "NewProject1");
    QCOMPARE(projectName(form.ADOConnection1, form.project()), QStringLiteral("空的"));
    // A new project starts without points, so P1 of the project open before must be gone from the
    // drawing.
    QVERIFY(!form.drawing().findItem(QStringLiteral("P1")));
    // Holds for the whole test: no step above had anything to report.
    QVERIFY(dialogs.messages.isEmpty());
}

void TestProjectWindow::longNamesAreRefusedInTheDialog_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("refused");
    QTest::newRow("new, ten thousand characters")
        << QStringLiteral("NewProject1") << QString(10000, QChar(0x6cb3));
    // One character over the limit, to catch a check that is off by one.
    QTest::newRow("new, one too many")
        << QStringLiteral("NewProject1") << QString(ProjectNameLength + 1, QLatin1Char('n'));
    QTest::newRow("rename, ten thousand characters")
        << QStringLiteral("RenameProject1") << QString(10000, QChar(0x6cb3));
    // Spaces count as no name, as the ends of a typed name are trimmed before it is used.
    QTest::newRow("rename, spaces only")
        << QStringLiteral("RenameProject1") << QStringLiteral("  ");
}

// A name refused is told in Chinese and the dialog comes back with the text as typed; the project
// is named only once a name is taken, and the title never holds the refused one. Cancelling then
// leaves everything as it was.
void TestProjectWindow::longNamesAreRefusedInTheDialog() {
    QFETCH(QString, action);
    QFETCH(QString, refused);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // Renaming needs a user project open, as the built-in ones have that command disabled; the
    // rows for a new project merely start from here.
    form.openProject(createProject(form.ADOConnection1, QStringLiteral("原名")));
    const std::vector<ProjectInfo> before = listProjects(form.ADOConnection1);
    const QString title = form.windowTitle();
    // Keeps the bytes alive for both calls of trigger, which takes a bare pointer.
    const QByteArray command = action.toLatin1();

    // First the refused name, then a cancel. The refusal gives one message and opens the dialog a
    // second time, and the cancel ends it: 1 message and 2 inputs.
    dialogs.inputs = {refused, std::nullopt};
    trigger(form, command.constData());
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(dialogs.messages[0].contains(QStringLiteral("项目名称")),
             qPrintable(dialogs.messages[0]));
    // The message must stay short even for a name of ten thousand characters, so it cannot quote
    // the whole name.
    QVERIFY(dialogs.messages[0].size() < 200);
    QCOMPARE(dialogs.inputValues.size(), 2);
    QCOMPARE(dialogs.inputValues[1], refused); // offered again, nothing lost
    QCOMPARE(listProjects(form.ADOConnection1).size(), before.size());
    QCOMPARE(projectName(form.ADOConnection1, form.project()), QStringLiteral("原名"));
    QCOMPARE(form.windowTitle(), title);

    // The second round takes a good name after the refusal. Messages add up over both rounds, so 2
    // are expected now.
    dialogs.inputs = {refused, QStringLiteral(" 短名 ")};
    trigger(form, command.constData());
    QCOMPARE(dialogs.messages.size(), 2);
    // One check serves both commands: a new project is opened once made, and a renamed one stays
    // open. The spaces around the typed name are gone.
    QCOMPARE(projectName(form.ADOConnection1, form.project()), QStringLiteral("短名"));
    QVERIFY2(form.windowTitle().contains(QStringLiteral("项目“短名”")),
             qPrintable(form.windowTitle()));
}

// A file whose name is longer than a project's name becomes a project all the same, named by the
// name's beginning; a copy of a project whose name is as long as allowed keeps " 副本" at its end.
void TestProjectWindow::namesFromFilesAndCopiesAreShortened() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // 150 has to be more than ProjectNameLength, or left() below would return the whole name and
    // nothing would be shortened. With its ending the file name has 158 characters, which common
    // file systems still take.
    const QString base = QString(150, QLatin1Char('r'));
    const QString file = writeGraph(dir, base + QStringLiteral(".graphml"));
    form.importFiles({file});
    const QString imported = base.left(ProjectNameLength);
    QCOMPARE(projectName(form.ADOConnection1, form.project()), imported);
    QVERIFY2(dialogs.messages.last().contains(QStringLiteral("新建项目“%1”").arg(imported)),
             qPrintable(dialogs.messages.last()));

    // The same file again, this time through the menu. The option must already show the shortened
    // name, and a second project of the same name is allowed.
    dialogs.fileNames = {file};
    dialogs.optionChoices = {0};
    trigger(form, "Import1");
    QCOMPARE(dialogs.options.last().first(), QStringLiteral("导入为新项目“%1”").arg(imported));
    QCOMPARE(projectName(form.ADOConnection1, form.project()), imported);
    QCOMPARE(countProject(form.ADOConnection1, form.project()).connectedEdges, qint64(2));

    // Counted before copying, so that the check after it shows exactly one project was added.
    const size_t projects = listProjects(form.ADOConnection1).size();
    trigger(form, "CopyProject1");
    QCOMPARE(listProjects(form.ADOConnection1).size(), projects + 1);
    // " 副本" has 3 characters, so the copied name gives up its last 3 and the result is again
    // exactly ProjectNameLength long.
    QCOMPARE(projectName(form.ADOConnection1, form.project()),
             imported.left(ProjectNameLength - 3) + QStringLiteral(" 副本"));
}

// Each row names the radio button of one search algorithm; the same checks must hold whichever is
// chosen.
void TestProjectWindow::commandsWorkOnTheOpenProject_data() {
    QTest::addColumn<QString>("algorithm");
    QTest::newRow("wave in the store") << QStringLiteral("RadioButton5");
    QTest::newRow("Dijkstra") << QStringLiteral("RadioButton6");
    QTest::newRow("Floyd") << QStringLiteral("RadioButton9");
}

// A copy of the demonstration project, open: the search finds the demonstration's route, and an
// edit on the drawing changes the copy alone and is undone.
void TestProjectWindow::commandsWorkOnTheOpenProject() {
    QFETCH(QString, algorithm);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.findChild<QRadioButton*>(algorithm)->setChecked(true);
    // Clicks the search button and returns its last message. Clearing the list first makes sure an
    // old report is not taken for the new one; no message gives an empty string.
    const auto search = [&] {
        dialogs.messages.clear();
        form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
        return dialogs.messages.isEmpty() ? QString() : dialogs.messages.last();
    };
    // Only the first two lines of a report are compared between the projects; what follows them
    // may differ.
    const auto route = [](const QString& report) {
        return report.section(QLatin1Char('\n'), 0, 1); // the total and the route
    };
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->setChecked(true);
    const QString demo = search();
    // The demonstration must have a real route. Without this, two searches that both fail could
    // compare equal below.
    QVERIFY2(demo.contains(QStringLiteral("--")), qPrintable(demo));

    trigger(form, "CopyProject1");
    const ProjectId copy = form.project();
    // Projects made by a user have ids from 3 on, apart from the built-in ones.
    QVERIFY(copy.value() >= 3);
    QCOMPARE(route(search()), route(demo));
    // Takes away the matrix window a search may have opened, before the drawing is edited; delete
    // on a null pointer does nothing.
    delete form.distanceMatrixWindow();

    // Reads x of the first point afresh from the store, so the checks see what was saved and not
    // just what is drawn.
    const auto px = [&](ProjectId dprid) {
        return readProject(form.ADOConnection1, dprid).points.front().x;
    };
    // The copy has the coordinates of its source, so this one value serves for both projects.
    const int before = px(copy);
    // Moves P1 by 33 to the right. The store must hold before + 33 for the copy at once, while the
    // demonstration keeps before.
    QVERIFY(form.canvas().movePoint(QStringLiteral("P1"), QPointF(before + 33, 50)));
    QCOMPARE(px(copy), before + 33);
    QCOMPARE(px(ProjectId::Demonstration), before);
    // Undo has to write the old place back to the store, not only to the drawing.
    form.canvas().undo();
    QCOMPARE(px(copy), before);
}

// Needs no store: the dialog works on the list it is given. Id 5 sits in row 2, so the test tells
// a chosen id from a row number.
void TestProjectWindow::listOpensRowDoubleClicked() {
    const std::vector<ProjectInfo> projects{
        {ProjectId::User, QStringLiteral("用户项目"), {}, {}},
        {ProjectId::Demonstration, QStringLiteral("演示项目"), {12, 21}, {}},
        {ProjectId(5), QStringLiteral("街区"), {25, 40}, QStringLiteral("2026-12-14T17:57:00")}};
    ProjectListDialog dialog(projects, ProjectId::Demonstration);
    dialog.show();
    auto* table = dialog.findChild<QTableWidget*>(QStringLiteral("ProjectTable"));
    QCOMPARE(dialog.chosen(), ProjectId::Demonstration); // the open project is chosen at first
    // The stored time is shown with a space for the T and without its seconds.
    QCOMPARE(table->item(2, 3)->text(), QStringLiteral("2026-12-14 17:57"));
    // The rectangle is in coordinates of the viewport, so the mouse events go to the viewport and
    // not to the table; the dialog is shown first to give the rows a layout.
    const QRect row = table->visualItemRect(table->item(2, 0));
    // A real double click begins with a plain one, which selects the row.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, row.center());
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, row.center());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.chosen(), ProjectId(5));
}

// The import asks first: a new project named after the file (offered first), or the user
// project replaced as before. A new project leaves the user project as it was.
void TestProjectWindow::importOffersNewProjectBesideReplacing() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // Taken before any import, to show later that a new project left the user project alone.
    const ProjectCounts user = countProject(form.ADOConnection1, ProjectId::User);
    const QString file = writeGraph(dir, QStringLiteral("三角.graphml"));

    dialogs.fileNames = {file};
    // Answers are positions in the list of options: 0 is the new project, 1 replaces the user
    // project, and no value cancels.
    dialogs.optionChoices = {0};
    trigger(form, "Import1");
    QCOMPARE(dialogs.options.size(), 1);
    QCOMPARE(dialogs.options[0],
             (QStringList{QStringLiteral("导入为新项目“三角”"), QStringLiteral("替换用户项目")}));
    QVERIFY(dialogs.questions.isEmpty()); // nothing is replaced, so nothing to confirm
    QCOMPARE(projectName(form.ADOConnection1, form.project()), QStringLiteral("三角"));
    QCOMPARE(countProject(form.ADOConnection1, form.project()).connectedEdges, qint64(2));
    // Points are numbered in the order of the file: a, b and c become P1, P2 and P3, so the edge
    // from a to c is P1P3.
    QVERIFY(form.drawing().findLine(QStringLiteral("P1P3")));
    QCOMPARE(countProject(form.ADOConnection1, ProjectId::User).points, user.points);
    QVERIFY2(dialogs.messages.last().contains(QStringLiteral("新建项目“三角”")),
             qPrintable(dialogs.messages.last()));

    // Replacing asks, then shows the user project.
    dialogs.fileNames = {file};
    dialogs.optionChoices = {1};
    trigger(form, "Import1");
    // The one question of the whole test so far. No confirmation is queued, so this step relies on
    // the scripted dialogs agreeing by default.
    QCOMPARE(dialogs.questions.size(), 1);
    QCOMPARE(form.project(), ProjectId::User);
    // The three points of the file are all that is left; the former points were replaced, not
    // added to.
    QCOMPARE(countProject(form.ADOConnection1, ProjectId::User).points, qint64(3));

    // Cancelling the question imports nothing.
    const size_t projects = listProjects(form.ADOConnection1).size();
    dialogs.fileNames = {file};
    dialogs.optionChoices = {std::nullopt};
    trigger(form, "Import1");
    QCOMPARE(listProjects(form.ADOConnection1).size(), projects);
}

void TestProjectWindow::exportProposesProjectNameInLastFolder() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // The folder must exist, as a remembered folder that is gone would not be proposed again.
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
    // The slash in the name cannot stand in a file name; the proposals below show it as an
    // underscore.
    form.openProject(createProject(form.ADOConnection1, QStringLiteral("城/区")));

    // One answer for one dialog. The later dialogs find the queue empty and count as cancelled,
    // but the path each started from is still noted.
    dialogs.fileNames = {dir.file(QStringLiteral("out/a.graphml"))};
    trigger(form, "Export1");
    // No folder is remembered yet, so the proposal lies in the working folder.
    QCOMPARE(dialogs.fileStarts.last(), QDir(dir.path()).filePath(QStringLiteral("城_区.graphml")));
    trigger(form, "ExportPicture1"); // cancelled
    // The picture starts in the folder of the first export: both kinds of export share one folder,
    // each with its own ending.
    QCOMPARE(dialogs.fileStarts.last(), dir.file(QStringLiteral("out/城_区.png")));
    // The import keeps a folder of its own.
    trigger(form, "Import1");
    // Exporting to out has not touched the import's folder, which still falls back to the working
    // folder.
    QCOMPARE(dialogs.fileStarts.last(), QDir::currentPath());
}

// The settings keep the last 8 imports, newest first and each once, and both folders; a folder
// that is gone gives way to the working folder.
void TestProjectWindow::recentImportsAndFoldersAreKept() {
    TempWorkDir dir;
    // Ten additions with room for 8: g1 and g2 drop off and g10 to g3 stay.
    for (int i = 1; i <= 10; ++i)
        FileHistory::addRecentImport(dir.file(QStringLiteral("g%1.graphml").arg(i)));
    // g5 is already in the list, so it moves to the front and nothing drops off: g5, g10, g9, g8,
    // g7, g6, g4, g3.
    FileHistory::addRecentImport(dir.file(QStringLiteral("g5.graphml")));
    QStringList expected{dir.file(QStringLiteral("g5.graphml"))};
    for (int i = 10; i >= 3; --i)
        if (i != 5)
            expected << dir.file(QStringLiteral("g%1.graphml").arg(i));
    QSettings().sync();
    QCOMPARE(FileHistory::recentImports(), expected);
    // Takes off g10, the second entry, which leaves 7.
    FileHistory::removeRecentImport(expected[1]);
    QCOMPARE(FileHistory::recentImports().size(), 7);

    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("in")));
    // A file's path is given and its folder is remembered; the file itself need not exist.
    FileHistory::rememberFolder(FileHistory::Folder::Import, dir.file(QStringLiteral("in/x.csv")));
    FileHistory::rememberFolder(FileHistory::Folder::Export,
                                dir.file(QStringLiteral("gone/y.csv")));
    QCOMPARE(FileHistory::lastFolder(FileHistory::Folder::Import), dir.file(QStringLiteral("in")));
    // The folder gone was never made, so the working folder is returned in its place.
    QCOMPARE(FileHistory::lastFolder(FileHistory::Folder::Export), QDir::currentPath());

    // The menu lists them; an entry whose file is gone is taken off with a message.
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    auto* menu = form.findChild<QMenu*>(QStringLiteral("RecentImports1"));
    // The entries are built as the menu is about to show. The test never opens it, so the signal
    // is sent by hand before an entry is looked for.
    emit menu->aboutToShow();
    QVERIFY(form.findChild<QAction*>(QStringLiteral("RecentImport6")));
    // Entries count from 1, so this is g5. None of the g files was ever written, so it is reported
    // and taken off, leaving 6 of the 7.
    trigger(form, "RecentImport1");
    QVERIFY(dialogs.messages.last().contains(QStringLiteral("已不存在")));
    QCOMPARE(FileHistory::recentImports().size(), 6);

    // An import through the window comes first in the list and is opened from it again.
    const QString file = writeGraph(dir, QStringLiteral("路.graphml"));
    dialogs.fileNames = {file};
    dialogs.optionChoices = {0};
    trigger(form, "Import1");
    QCOMPARE(FileHistory::recentImports().first(), file);
    QCOMPARE(FileHistory::lastFolder(FileHistory::Folder::Import), dir.path());
    // Builds the entries again; those from the first time do not know the new import.
    emit menu->aboutToShow();
    const ProjectId first = form.project();
    dialogs.optionChoices = {0};
    trigger(form, "RecentImport1");
    // Opening a recent file imports it again as a further project with the next id; it does not go
    // back to the project made before.
    QCOMPARE(form.project().value(), first.value() + 1);
    QCOMPARE(projectName(form.ADOConnection1, form.project()), QStringLiteral("路"));
}

// Each file a new project, the last one opened; a file that cannot be read is told, the others
// go in. Dropped files go the same way.
void TestProjectWindow::filesFromCommandLineAndDrop() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    const QString a = writeGraph(dir, QStringLiteral("a.graphml"));
    const QString b = writeGraph(dir, QStringLiteral("b.graphml"));
    // The missing file stands in the middle, to show that the import goes on after a failure.
    form.importFiles({a, dir.file(QStringLiteral("missing.graphml")), b});
    // One message reports on the whole batch, however many files it had.
    QCOMPARE(dialogs.messages.size(), 1);
    const QString report = dialogs.messages[0];
    QVERIFY2(report.contains(QStringLiteral("新建项目“a”")) &&
                 report.contains(QStringLiteral("“missing.graphml”没有导入")) &&
                 report.contains(QStringLiteral("新建项目“b”")),
             qPrintable(report));
    QCOMPARE(projectName(form.ADOConnection1, form.project()), QStringLiteral("b"));
    // The two built-in projects and the ones from a and b.
    QCOMPARE(listProjects(form.ADOConnection1).size(), size_t(4));

    // Both events below hold a pointer to this data, so it must outlive them.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(a)});
    const QPoint middle = form.rect().center();
    QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &enter);
    // Sending events directly skips the drag system, which would hold back a drop the window had
    // not accepted, so acceptance is checked by itself.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&form, &drop);
    // Waits for the count, as the import may run after the drop event has been handled. The file a
    // is already a project, and dropping it adds a fifth rather than replacing it.
    QTRY_COMPARE(listProjects(form.ADOConnection1).size(), size_t(5));
    QCOMPARE(projectName(form.ADOConnection1, form.project()), QStringLiteral("a"));
}

void TestProjectWindow::otherStoreIsNamed() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    // A relative name, expected to land in the test's folder, with no store of the default name
    // made beside it.
    TForm1 form(QStringLiteral("其他.db"), &dialogs);
    QVERIFY(form.ADOConnection1.isOpen());
    QVERIFY(QFileInfo::exists(dir.file(QStringLiteral("其他.db"))));
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("lumbrel.mdb"))));
    QVERIFY2(form.windowTitle().contains(QStringLiteral("其他.db")),
             qPrintable(form.windowTitle()));
    QVERIFY(dialogs.messages.isEmpty());
}

// For output and error a piece of the text is enough; an empty entry means that stream must stay
// empty.
void TestProjectWindow::commandLineIsRead_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: the program starts
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("store");
    QTest::addColumn<QStringList>("files");
    const QString noStore;
    QTest::newRow("nothing") << QStringList{} << -1 << QString() << QString() << noStore
                             << QStringList{};
    QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                             << QStringLiteral("lumbrel 1.0") << QString() << noStore
                             << QStringList{};
    QTest::newRow("help") << QStringList{QStringLiteral("-h")} << 0 << QStringLiteral("--store <")
                          << QString() << noStore << QStringList{};
    // The option and its value stand between two files: the value must not be taken for a file,
    // and the files keep their order.
    QTest::newRow("files and a store")
        << QStringList{QStringLiteral("a.graphml"), QStringLiteral("--store"),
                       QStringLiteral("postgresql://host/db"), QStringLiteral("b.csv")}
        << -1 << QString() << QString() << QStringLiteral("postgresql://host/db")
        << QStringList{QStringLiteral("a.graphml"), QStringLiteral("b.csv")};
    // -platform takes the word after it as its value while -reverse takes none, so offscreen is
    // dropped and a.graphml is still a file.
    QTest::newRow("the toolkit's own options")
        << QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                       QStringLiteral("-reverse"), QStringLiteral("a.graphml")}
        << -1 << QString() << QString() << noStore << QStringList{QStringLiteral("a.graphml")};
    // A mistake stops the reading with exit code 2, and the word after the option is not kept as a
    // file.
    QTest::newRow("unknown option")
        << QStringList{QStringLiteral("--frob"), QStringLiteral("a")} << 2 << QString()
        << QStringLiteral("不认识的选项“--frob”") << noStore << QStringList{};
    QTest::newRow("store without a file")
        << QStringList{QStringLiteral("--store")} << 2 << QString()
        << QStringLiteral("选项“--store”后面要写它的值（数据库文件的名称）") << noStore
        << QStringList{};
}

void TestProjectWindow::commandLineIsRead() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    QFETCH(QString, store);
    QFETCH(QStringList, files);
    // The program's own name goes first, as it does in the arguments a program is started with.
    const CommandLine line = parseCommandLine(QStringList{QStringLiteral("lumbrel")} + arguments);
    // The -1 of the table means that the program goes on to start; 0 and 2 both mean it ends at
    // once.
    QCOMPARE(line.exitNow, exitCode >= 0);
    if (line.exitNow)
        QCOMPARE(line.exitCode, exitCode);
    // An empty expectation is handled apart, since contains() is true of an empty string and would
    // let unwanted output pass.
    QVERIFY2(output.isEmpty() ? line.output.isEmpty() : line.output.contains(output),
             qPrintable(line.output));
    QVERIFY2(error.isEmpty() ? line.error.isEmpty() : line.error.contains(error),
             qPrintable(line.error));
    QCOMPARE(line.store, store);
    QCOMPARE(line.files, files);
}

// The columns a terminal gives `text`: two for each Chinese character or full-width sign.
int terminalColumns(const QString& text) {
    int columns = 0;
    for (const QChar c : text)
        columns += (c.script() == QChar::Script_Han || (c >= QChar(0x3000) && c <= QChar(0x303F)) ||
                    (c >= QChar(0xFF00) && c <= QChar(0xFF60)))
                       ? 2
                       : 1;
    return columns;
}

// Every description of the help starts at one column of the terminal, its further lines too,
// beside names holding Chinese; no line is wider than 80 columns.
void TestProjectWindow::helpAlignsItsDescriptions() {
    const CommandLine line =
        parseCommandLine({QStringLiteral("lumbrel"), QStringLiteral("--help")});
    // Holds each distinct starting column once, so aligned descriptions leave a single value in
    // it.
    QSet<int> starts;
    int entries = 0;
    for (const QString& row : line.output.split(QLatin1Char('\n'))) {
        QVERIFY2(terminalColumns(row) <= 80, qPrintable(row));
        // Rows of the option list are indented by two spaces; other rows are checked for their
        // width alone.
        if (!row.startsWith(QStringLiteral("  ")))
            continue;
        // An entry's names end at two spaces or more; a further line has no names.
        const bool further = row.at(2) == QLatin1Char(' ');
        // For "  -x  text" the gap is found at 4 and the loop below moves on to 6, where the
        // description starts. A further line has no names, so the skipping starts at 2.
        qsizetype at = further ? 2 : row.indexOf(QStringLiteral("  "), 2);
        // An entry without a gap of two spaces gives -1 and fails here, before the index is used.
        QVERIFY2(at > 0, qPrintable(row));
        while (at < row.size() && row.at(at) == QLatin1Char(' '))
            ++at;
        entries += further ? 0 : 1;
        // Measured in terminal columns, so Chinese in the names to the left counts double, as it
        // does on the screen.
        starts << terminalColumns(row.left(at));
    }
    QCOMPARE(entries, 4); // --help, --version, --store, the files
    QCOMPARE(starts.size(), 1);
    QVERIFY(line.output.contains(QStringLiteral("--store <数据库>")));
}

void TestProjectWindow::programAnswersWithoutDisplay_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");
    QTest::newRow("version") << QStringLiteral("--version") << 0 << QStringLiteral("lumbrel 1.0\n")
                             << QString();
    QTest::newRow("help") << QStringLiteral("--help") << 0 << QStringLiteral("用法：lumbrel")
                          << QString();
    QTest::newRow("bad option") << QStringLiteral("--frob") << 2 << QString()
                                << QStringLiteral("不认识的选项");
}

// The built program answers on its own streams, with no display and no platform named, and
// makes no store.
void TestProjectWindow::programAnswersWithoutDisplay() {
    QFETCH(QString, argument);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, error);
    TempWorkDir dir;
    QProcess program;
    // Starts from the full environment, as the program may need the rest of it to run, and takes
    // out just the variables that name a display or a platform.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    // The path of the built program comes from the build as a macro. The process inherits the
    // working folder of the test, which is why the last check looks for a store there.
    program.start(QStringLiteral(LUMBREL_PROGRAM), {argument});
    // A program that opened its window instead of answering would not end, and fails here after 20
    // seconds.
    QVERIFY(program.waitForFinished(20000));
    // Checked first, since the exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    // The program's streams are decoded with the system's local encoding, the one a terminal would
    // expect.
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    QVERIFY2(output.isEmpty() ? out.isEmpty() : out.contains(output), qPrintable(out));
    QVERIFY2(error.isEmpty() ? err.isEmpty() : err.contains(error), qPrintable(err));
    QVERIFY(!QFileInfo::exists(dir.file(QStringLiteral("lumbrel.mdb"))));
}

// Makes a QApplication, which the widgets need, and runs the slots. The moc file is included after
// it because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestProjectWindow)
#include "tst_projectwindow.moc"
