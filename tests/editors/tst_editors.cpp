// Graph editing: generation of points and candidate edges, the editor grids and the pickers.
#include "U_E.h"
#include "U_P.h"
#include "U_begin.h"
#include "U_end.h"
#include "dataset.h"
#include "editorgrid.h"
#include "editormodel.h"
#include "generation.h"
#include "graphchange.h"
#include "rowstore.h"
#include "storeerror.h"
#include "strtoint.h"
#include "testsupport.h"
#include "tform1.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace {

// Rows come back in the order the select gives them, so callers that compare whole lists put
// "order by id" into their SQL. A query that finds nothing gives an empty list.
QStringList columnOf(Database& db, const QString& sql, const QString& field) {
    DataSet query(db);
    query.open(sql);
    QStringList values;
    for (query.first(); !query.eof(); query.next())
        values << query.text(field);
    return values;
}

// The text passed as sql is whatever follows "from", so a filter travels with the table name:
// "points where dprid=1" becomes "select count(*) as n from points where dprid=1". A count yields
// one row even for an empty table, so the value is read without testing for the end.
int countOf(Database& db, const QString& sql) {
    DataSet query(db);
    query.open(QStringLiteral("select count(*) as n from ") + sql);
    return query.integer(QStringLiteral("n"));
}

// The user's project is dprid 1 and the demonstration project is dprid 2. Ordering by id gives the
// order of insertion, which differs from sorting the codes as text, where P10 would come before
// P2.
QStringList userPointCodes(Database& db) {
    return columnOf(db, QStringLiteral("select Pcode from points where dprid=1 order by id"),
                    QStringLiteral("Pcode"));
}

// Covers the rows the model has loaded so far, since rowCount() grows as further pages are
// fetched. A set larger than one page must be fetched to its end first, as largeEdgeSetOpensLazily
// does.
QStringList modelColumn(const EditorModel& model, const QString& field) {
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.value(row, field).toString();
    return values;
}

// A count of 0 gives an empty list, which lets the same comparison serve projects that are
// expected to have no points.
QStringList numbered(int count) {
    QStringList codes;
    for (int k = 1; k <= count; ++k)
        codes << QStringLiteral("P%1").arg(k);
    return codes;
}

// Runs `drive` on the editor window once one is shown modally, then closes it by its close box
// unless `drive` closed it. Polls, so that work done before the window opens does not matter.
class ModalEditorDriver {
public:
    // A click that opens a modal window does not return until that window closes, so the driver
    // must exist before the click and do its work from a timer inside the window's own event loop.
    // The timer is a member, so polling ends with the driver's scope; this is why several tests
    // wrap driver and click in a block.
    explicit ModalEditorDriver(std::function<void(EditorWindow*)> drive = {})
        : m_drive(std::move(drive)) {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null both when nothing is modal and when the modal window is of
            // another kind, such as a progress dialog. In either case the timer keeps running and
            // looks again 5 ms later.
            auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
            if (!editor)
                return;
            // Stopped before the drive function runs, because simulated input can process events
            // and a further timeout would then start the drive a second time on the same window.
            // It also limits a driver to the first editor it meets.
            m_timer.stop();
            opened = editor->objectName();
            // Name and row count are taken before the drive function acts, so they describe the
            // window as it opened, whatever the drive changes afterwards.
            rows = editor->model()->rowCount();
            if (m_drive)
                m_drive(editor);
            // The drive may already have closed the window through its save button. If neither it
            // nor this line closed the window, the click that opened it would not return and the
            // test would hang.
            if (editor->isVisible())
                editor->close();
        });
        m_timer.start(5);
    }

    // Stays empty when no editor appeared, which is how tests check that a command opened nothing.
    // The row count starts at -1 for the same reason: an editor that opens without rows reports 0.
    QString opened;
    int rows = -1;

private:
    std::function<void(EditorWindow*)> m_drive;
    QTimer m_timer;
};

// A missing name ends the whole test program through qFatal, so callers can use the result without
// checking for null.
template <typename T> T* child(QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// A user project of n generated points in a fresh store, the editors' way to the project id.
struct Project {
    // With 0 points the store is opened but nothing is generated. The work directory is declared
    // before the database, so it is in place when the database is constructed and goes away after
    // it.
    explicit Project(int points = 5) {
        db.open();
        if (points > 0)
            generatePoints(db, points);
    }
    // Both functions capture this, so a Project must not be copied or moved and must outlive the
    // editors that use them. The project id is read at the time of the call, not when the editor
    // is built.
    EditorWindow::ProjectSource id = [this] { return current; };
    EditorWindow::Messenger messenger = [this](QWidget*, const QString& text) { messages << text; };
    TempWorkDir dir;
    Database db;
    ProjectId current = ProjectId::User;
    QStringList messages;
};

// Finds the column by field name, so the tests do not depend on the column order. The index is
// meant for use at once; after a reload it has to be looked up again.
QModelIndex cell(EditorWindow& editor, int row, const char* field) {
    return editor.model()->index(row, editor.model()->columnOf(QString::fromLatin1(field)));
}

// Types into a cell as the user does: opens its editor, replaces the text and, unless told
// otherwise, presses Enter.
void typeInto(EditorWindow& editor, int row, const char* field, const QString& text,
              bool enter = true) {
    EditorGrid* grid = editor.grid();
    const QModelIndex index = cell(editor, row, field);
    // Making the cell current can itself store data: if another row was being edited, moving here
    // leaves that row. Tests with edits in two rows rely on this.
    grid->setCurrentIndex(index);
    grid->edit(index);
    auto* line = qobject_cast<QLineEdit*>(grid->indexWidget(index));
    // On failure this returns from the helper and not from the calling test, which is marked as
    // failed but runs on.
    QVERIFY(line);
    // With the old text selected, both ways of entering the new text below replace it instead of
    // adding to it.
    line->selectAll();
    // Key clicks know only ASCII; other text arrives as an input method would deliver it.
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    // "12a" goes through key clicks, while "甲站" is inserted in one step because its characters lie
    // above 0x7F.
    if (ascii)
        QTest::keyClicks(line, text);
    else
        line->insert(text);
    // Leaves the cell's editor open with the text still in the line edit, so the model has not
    // seen it yet. The save test uses this state.
    if (!enter)
        return;
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents(); // the grid takes the text after the key
}

// visualRect() is in viewport coordinates, so the click goes to the viewport and not to the grid
// itself. The window must be shown and the cell within the visible area for the click to hit it.
void clickCell(EditorWindow& editor, int row, const char* field) {
    EditorGrid* grid = editor.grid();
    const QModelIndex index = cell(editor, row, field);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// Gives an empty string when the user's project has no such point, because value(0) on an empty
// list returns a default instead of failing.
QString storedName(Database& db, const QString& code) {
    const QStringList names = columnOf(
        db, QStringLiteral("select Pname from points where dprid=1 and Pcode='%1'").arg(code),
        QStringLiteral("Pname"));
    return names.value(0);
}

// The flag is a column name, isbegin or isend, and column names cannot be bound as query
// parameters, so it is set into the text. More than one code can come back: the store itself
// accepts several flagged points.
QStringList flagged(Database& db, const QString& flag) {
    return columnOf(
        db,
        QStringLiteral("select Pcode from points where dprid=1 and %1=TRUE order by id").arg(flag),
        QStringLiteral("Pcode"));
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a matching _data slot runs
// once for each of its rows. There is no common setup: tests that need a store make a fresh one
// through a TempWorkDir, with either a Project or a whole TForm1, so no test depends on what
// another stored.
class TestEditors : public QObject {
    Q_OBJECT

private slots:
    void conversion_data();
    void conversion();
    void pointGeneration_data();
    void pointGeneration();
    void existingPointsOpenTheEditor_data();
    void existingPointsOpenTheEditor();
    void candidateEdges();
    void candidateEdgesTakeNamesAsStored();
    void candidateEdgesNeedTwoPoints_data();
    void candidateEdgesNeedTwoPoints();
    void edgeCommand();
    void edgesEditorStoresRelationAndLength();
    void edgesEditorSetsDirection_data();
    void edgesEditorSetsDirection();
    void gridStoresOnLeavingAndSave();
    void closeBoxDropsTheChange();
    void nonNumberIsRefused();
    void unchangedCellWritesNothing();
    void pickers_data();
    void pickers();
    void pickedCodeOnlyFromTheFlagColumn();
    void spaceBarIsAPlainEdit();
    void generationIsAllOrNothing();
    void cancelledGenerationStoresNothing();
    void progressWindowCancels();
    void pickerSaveIsOneTransaction();
    void pickerLeavesTheOtherProjectAlone();
    void vanishedRowIsNotLostSilently();
    void largeEdgeSetOpensLazily();
    void rowStoreKeepsValues_data();
    void rowStoreKeepsValues();
    void rowStoreSharesRepeatedTexts();
};

void TestEditors::conversion_data() {
    QTest::addColumn<QString>("text");
    // An empty optional stands for text that must be refused. This keeps refusals apart from every
    // int value, including 0 and the negative ones.
    QTest::addColumn<std::optional<int>>("expected");
    QTest::newRow("plain") << QStringLiteral("5") << std::optional<int>(5);
    // Blanks are accepted before the number but not after it; the "trailing blank" row holds the
    // other half of this rule.
    QTest::newRow("leading blanks") << QStringLiteral("  7") << std::optional<int>(7);
    QTest::newRow("plus sign") << QStringLiteral("+7") << std::optional<int>(7);
    QTest::newRow("minus sign") << QStringLiteral("-3") << std::optional<int>(-3);
    QTest::newRow("largest") << QStringLiteral("2147483647") << std::optional<int>(2147483647);
    // Written as a subtraction because 2147483648 does not fit in an int, so the literal
    // -2147483648 would have a wider type.
    QTest::newRow("smallest") << QStringLiteral("-2147483648")
                              << std::optional<int>(-2147483647 - 1);
    QTest::newRow("trailing blank") << QStringLiteral("7 ") << std::optional<int>();
    QTest::newRow("letters") << QStringLiteral("abc") << std::optional<int>();
    QTest::newRow("empty") << QString() << std::optional<int>();
    QTest::newRow("sign alone") << QStringLiteral("-") << std::optional<int>();
    QTest::newRow("two signs") << QStringLiteral("+-3") << std::optional<int>();
    // One above the largest int, so a conversion that wrapped round to -2147483648 would be caught
    // here. The next row goes far enough beyond to catch a wrap to an ordinary looking number.
    QTest::newRow("beyond 32 bits") << QStringLiteral("2147483648") << std::optional<int>();
    QTest::newRow("far beyond") << QStringLiteral("99999999999") << std::optional<int>();
}

void TestEditors::conversion() {
    QFETCH(QString, text);
    QFETCH(std::optional<int>, expected);
    if (expected) {
        QCOMPARE(StrToInt(text), *expected);
        return;
    }
    // A refusal must be a ConvertError that quotes the text exactly as entered, blanks included;
    // an empty entry is quoted as ''. Another kind of exception fails the test with its own text.
    try {
        StrToInt(text);
        QFAIL("accepted");
    } catch (const ConvertError& error) {
        QCOMPARE(error.message(), QStringLiteral("'%1' is not a valid integer value").arg(text));
    } catch (const std::exception& unexpected) {
        QFAIL(unexpected.what());
    }
}

void TestEditors::pointGeneration_data() {
    QTest::addColumn<std::optional<QString>>("entry");
    QTest::addColumn<int>("points");
    // Kept apart from the number of points because the two do not go together: cancelling the
    // question creates no points but still opens the editor, while entering 4 creates none and
    // opens nothing.
    QTest::addColumn<bool>("editorOpens");
    // Filled just for text that is not an integer. Numbers that are too small, such as 4 and -3,
    // are turned down without a message.
    QTest::addColumn<QString>("message");
    const auto entry = [](const char* text) {
        return std::optional<QString>(QString::fromLatin1(text));
    };
    QTest::newRow("5") << entry("5") << 5 << true << QString();
    // Twelve points are enough to show the difference between insertion order and text order,
    // which would run P1, P10, P11, P12, P2.
    QTest::newRow("12, P10 after P9") << entry("12") << 12 << true << QString();
    QTest::newRow("4 is too few") << entry("4") << 0 << false << QString();
    QTest::newRow("-3") << entry("-3") << 0 << false << QString();
    QTest::newRow("cancel") << std::optional<QString>() << 0 << true << QString();
    QTest::newRow("leading blank") << entry(" 7") << 7 << true << QString();
    QTest::newRow("plus sign") << entry("+7") << 7 << true << QString();
    QTest::newRow("trailing blank")
        << entry("7 ") << 0 << false << QStringLiteral("'7 ' is not a valid integer value");
    QTest::newRow("letters") << entry("abc") << 0 << false
                             << QStringLiteral("'abc' is not a valid integer value");
    QTest::newRow("beyond 32 bits") << entry("99999999999") << 0 << false
                                    << QStringLiteral("'99999999999' is not a valid integer value");
}

void TestEditors::pointGeneration() {
    QFETCH(std::optional<QString>, entry);
    QFETCH(int, points);
    QFETCH(bool, editorOpens);
    QFETCH(QString, message);

    TempWorkDir dir;
    ScriptedDialogs dialogs;
    dialogs.inputs.push_back(entry);
    TForm1 form(&dialogs);
    QSignalSpy redraws(&form, &TForm1::refreshed);
    QStringList shownCodes;
    {
        // The shown codes are copied while the window is open, since the editor may be gone by the
        // time the click returns.
        ModalEditorDriver driver([&](EditorWindow* editor) {
            shownCodes = modelColumn(*editor->model(), QStringLiteral("Pcode"));
        });
        QTest::mouseClick(child<QPushButton>(form, "Button5"), Qt::LeftButton);
        QCOMPARE(driver.opened, editorOpens ? QStringLiteral("F_P") : QString());
    }

    // Lists of exactly one caption and one prompt also prove that the question is put once: a
    // refused entry is not asked for again.
    QCOMPARE(dialogs.inputCaptions, QStringList{QStringLiteral("总质点个数不能小于5个")});
    QCOMPARE(dialogs.inputPrompts, QStringList{QStringLiteral("请输入总的质点个数")});
    QCOMPARE(userPointCodes(form.ADOConnection1), numbered(points));
    // A new point's name is the same text as its code, so the same list serves for both columns.
    QCOMPARE(columnOf(form.ADOConnection1,
                      QStringLiteral("select Pname from points where dprid=1 order by id"),
                      QStringLiteral("Pname")),
             numbered(points));
    QCOMPARE(shownCodes, editorOpens ? numbered(points) : QStringList());
    // The graph is redrawn once after the editor closes, even when the question was cancelled and
    // nothing was added. A refused entry causes no redraw.
    QCOMPARE(redraws.count(), editorOpens ? 1 : 0);
    QCOMPARE(dialogs.messages, message.isEmpty() ? QStringList() : QStringList{message});
}

void TestEditors::existingPointsOpenTheEditor_data() {
    QTest::addColumn<bool>("demo");
    QTest::newRow("user project with a point") << false;
    QTest::newRow("demonstration project") << true;
}

// One existing point is enough for the command to skip the question and go straight to the editor.
// No dialog input is scripted here because none should be asked for.
void TestEditors::existingPointsOpenTheEditor() {
    QFETCH(bool, demo);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    if (demo)
        QTest::mouseClick(child<QRadioButton>(form, "RadioButton1"), Qt::LeftButton);
    else
        form.ADOConnection1.exec(
            QStringLiteral("insert into points (dprid, Pcode, Pname) values (1, 'P1', 'P1')"));
    // Counted before the click, so points added by the command would show up as a difference from
    // the rows in the editor.
    const int expected =
        countOf(form.ADOConnection1, QStringLiteral("points where dprid=") + form.dprid());
    QSignalSpy redraws(&form, &TForm1::refreshed);
    ModalEditorDriver driver;
    QTest::mouseClick(child<QPushButton>(form, "Button5"), Qt::LeftButton);
    QCOMPARE(driver.opened, QStringLiteral("F_P"));
    QCOMPARE(driver.rows, expected);
    QVERIFY(dialogs.inputCaptions.isEmpty());
    // In the demonstration case the user's project must stay empty, and in the other case its
    // single point must not be topped up to a generated set.
    QCOMPARE(countOf(form.ADOConnection1, QStringLiteral("points where dprid=1")), demo ? 0 : 1);
    QCOMPARE(redraws.count(), 1);
}

void TestEditors::candidateEdges() {
    Project project(5);
    // Names are copied as they stand at generation.
    project.db.exec(QStringLiteral("update points set Pname=? where Pcode=? and dprid=1"),
                    {QStringLiteral("乙站"), QStringLiteral("P2")});
    // Five points give 5*4/2 = 10 edges, one for each unordered pair, with the earlier point
    // first. The edges are stored by first point and then by second, which the list of expected
    // codes checks through the order of ids.
    QVERIFY(generateCandidateEdges(project.db));

    DataSet edges(project.db);
    edges.open(QStringLiteral("select * from edges where dprid=1 order by id"));
    const QStringList expected = {QStringLiteral("P1P2"), QStringLiteral("P1P3"),
                                  QStringLiteral("P1P4"), QStringLiteral("P1P5"),
                                  QStringLiteral("P2P3"), QStringLiteral("P2P4"),
                                  QStringLiteral("P2P5"), QStringLiteral("P3P4"),
                                  QStringLiteral("P3P5"), QStringLiteral("P4P5")};
    QStringList codes;
    for (edges.first(); !edges.eof(); edges.next()) {
        const QString first = edges.text(QStringLiteral("Pcode1"));
        const QString second = edges.text(QStringLiteral("Pcode2"));
        codes << edges.text(QStringLiteral("Ecode"));
        QCOMPARE(edges.text(QStringLiteral("Ecode")), first + second);
        // P2 alone was renamed, so edge P1P2 must carry the names P1 and 乙站. This shows that the
        // names come from Pname and not from the code.
        const auto nameOf = [](const QString& code) {
            return code == QLatin1String("P2") ? QStringLiteral("乙站") : code;
        };
        QCOMPARE(edges.text(QStringLiteral("Pname1")), nameOf(first));
        QCOMPARE(edges.text(QStringLiteral("Pname2")), nameOf(second));
        // A candidate starts with Relation off, and its length and memo are NULL rather than 0 or
        // an empty text.
        QCOMPARE(edges.value(QStringLiteral("Relation")).toInt(), 0);
        QVERIFY(edges.value(QStringLiteral("length")).isNull());
        QVERIFY(edges.value(QStringLiteral("memo")).isNull());
        QCOMPARE(edges.integer(QStringLiteral("dprid")), 1);
    }
    // The checks inside the loop would pass on an empty result, so this comparison is what proves
    // that the edges exist and are complete.
    QCOMPARE(codes, expected);
}

// Empty and missing names are copied as they are stored; a point of the other project between
// the user's points takes no part.
void TestEditors::candidateEdgesTakeNamesAsStored() {
    // Point Q is inserted after P2 and before P3, so its id lies among the user's ids and a
    // pairing that went by id alone would pick it up. The four user points must give 4*3/2 = 6
    // edges.
    Project project(2);
    project.db.exec(
        QStringLiteral("insert into points (dprid, Pcode, Pname) values (2, 'Q', 'Q')"));
    project.db.exec(
        QStringLiteral("insert into points (dprid, Pcode, Pname) values (1, 'P3', '')"));
    project.db.exec(QStringLiteral("insert into points (dprid, Pcode) values (1, 'P4')"));
    QVERIFY(generateCandidateEdges(project.db));
    DataSet edges(project.db);
    // Joining with || gives NULL as soon as one part is NULL, so the names pass through coalesce.
    // The word null then marks a missing name, while an empty name leaves nothing between the
    // bars: P3P4 reads "P3P4|P3|P4||null".
    edges.open(QStringLiteral("select Ecode || '|' || Pcode1 || '|' || Pcode2 || '|' ||"
                              " coalesce(Pname1, 'null') || '|' || coalesce(Pname2, 'null') as row"
                              " from edges where dprid=1 order by id"));
    QStringList rows;
    for (edges.first(); !edges.eof(); edges.next())
        rows << edges.text(QStringLiteral("row"));
    QCOMPARE(rows, (QStringList{
                       QStringLiteral("P1P2|P1|P2|P1|P2"), QStringLiteral("P1P3|P1|P3|P1|"),
                       QStringLiteral("P1P4|P1|P4|P1|null"), QStringLiteral("P2P3|P2|P3|P2|"),
                       QStringLiteral("P2P4|P2|P4|P2|null"), QStringLiteral("P3P4|P3|P4||null")}));
}

void TestEditors::candidateEdgesNeedTwoPoints_data() {
    QTest::addColumn<int>("points");
    QTest::newRow("no point") << 0;
    QTest::newRow("one point") << 1;
}

void TestEditors::candidateEdgesNeedTwoPoints() {
    QFETCH(int, points);
    Project project(points);
    // Too few points is a success with nothing to store. The result false is what a cancelled run
    // gives, as cancelledGenerationStoresNothing shows.
    QVERIFY(generateCandidateEdges(project.db));
    QCOMPARE(countOf(project.db, QStringLiteral("edges where dprid=1")), 0);
}

void TestEditors::edgeCommand() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    generatePoints(form.ADOConnection1, 5);
    QSignalSpy redraws(&form, &TForm1::refreshed);
    {
        ModalEditorDriver driver;
        QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        QCOMPARE(driver.opened, QStringLiteral("F_E"));
        QCOMPARE(driver.rows, 10);
    }
    QCOMPARE(redraws.count(), 1);

    // Once the project has edges, the command only opens the editor: nothing is added, even
    // after a new point.
    form.ADOConnection1.exec(
        QStringLiteral("insert into points (dprid, Pcode, Pname) values (1, 'P6', 'P6')"));
    {
        ModalEditorDriver driver;
        QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        QCOMPARE(driver.rows, 10);
    }
    QCOMPARE(countOf(form.ADOConnection1, QStringLiteral("edges where dprid=1")), 10);

    // The demonstration project gets none; the editor shows its own edges.
    QTest::mouseClick(child<QRadioButton>(form, "RadioButton1"), Qt::LeftButton);
    // Taken before the command runs, so it serves both as the expected row count and as the base
    // for the total over all projects further down.
    const int demoEdges = countOf(form.ADOConnection1, QStringLiteral("edges where dprid=2"));
    {
        ModalEditorDriver driver;
        QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        QCOMPARE(driver.rows, demoEdges);
    }
    QCOMPARE(countOf(form.ADOConnection1, QStringLiteral("edges")), 10 + demoEdges);
    // The count was 1 after the first command. Since then come the second command, the switch to
    // the demonstration project and the third command, which add three.
    QCOMPARE(redraws.count(), 4);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestEditors::edgesEditorStoresRelationAndLength() {
    Project project(3);
    generateCandidateEdges(project.db);
    TF_E editor(project.db, project.id);
    editor.setMessenger(project.messenger);
    editor.show();
    editor.LoadData();
    // A hidden column is still part of the model, so its field can be looked up and read although
    // the user does not see it.
    QCOMPARE(editor.grid()->isColumnHidden(cell(editor, 0, "Pcode1").column()), true);
    QCOMPARE(cell(editor, 0, "Ecode").flags() & Qt::ItemIsEditable, Qt::NoItemFlags);

    // Relation is off after generation, so a single click on its check box turns it on. The length
    // is then typed in the same row, so no change of row comes between the two edits and the save.
    clickCell(editor, 1, "Relation"); // P1P3
    typeInto(editor, 1, "length", QStringLiteral("42"));
    QTest::mouseClick(child<QPushButton>(editor, "Button1"), Qt::LeftButton);
    QVERIFY(!editor.isVisible());
    QCOMPARE(columnOf(project.db,
                      QStringLiteral("select Ecode from edges where Relation=TRUE and dprid=1"),
                      QStringLiteral("Ecode")),
             QStringList{QStringLiteral("P1P3")});
    QCOMPARE(columnOf(project.db,
                      QStringLiteral("select length from edges where Ecode='P1P3' and dprid=1"),
                      QStringLiteral("length")),
             QStringList{QStringLiteral("42")});
    QVERIFY(project.messages.isEmpty());
}

// The direction of the chosen rows, by key or the grid's context menu: stored at once (a row
// being typed in first), ends and names swapped by a reversal with the bends' order, shown in the
// column at the end, read back by a new window, and taken back whole by the window's changes.
void TestEditors::edgesEditorSetsDirection_data() {
    QTest::addColumn<QString>("commands"); // D one-way, R reverse, T two-way; lower case: menu
    QTest::addColumn<QList<int>>("chosen");
    // Each text is the edge code, the end codes, the end names, the one-way flag, the length and
    // the bends, with - for NULL. "P1P2 P2>P1 乙>甲 0 35 20,20 10,10" is P1P2 reversed: the ends,
    // names and bends are turned round, but the edge code keeps its first form.
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("one-way, two rows by key")
        << QStringLiteral("D") << QList<int>{0, 2}
        << QStringList{QStringLiteral("P1P2 P1>P2 甲>乙 1 35 10,10 20,20"),
                       QStringLiteral("P1P3 P1>P3 甲>丙 0 - -"),
                       QStringLiteral("P2P3 P2>P3 乙>丙 1 - -")}
        << QStringList{QStringLiteral("→ 单向"), QStringLiteral("双向"), QStringLiteral("→ 单向")};
    // Reversing a two-way edge does not make it one-way: the flag stays 0 and the column still
    // reads 双向, although the ends are swapped.
    QTest::newRow("reversed by the menu")
        << QStringLiteral("r") << QList<int>{0}
        << QStringList{QStringLiteral("P1P2 P2>P1 乙>甲 0 35 20,20 10,10"),
                       QStringLiteral("P1P3 P1>P3 甲>丙 0 - -"),
                       QStringLiteral("P2P3 P2>P3 乙>丙 0 - -")}
        << QStringList{QStringLiteral("双向"), QStringLiteral("双向"), QStringLiteral("双向")};
    // Both commands act on the same two rows, so the selection has to survive the first command.
    // The flag set by D stays 1 through the reversal.
    QTest::newRow("one-way, reversed, by key")
        << QStringLiteral("DR") << QList<int>{0, 1}
        << QStringList{QStringLiteral("P1P2 P2>P1 乙>甲 1 35 20,20 10,10"),
                       QStringLiteral("P1P3 P3>P1 丙>甲 1 - -"),
                       QStringLiteral("P2P3 P2>P3 乙>丙 0 - -")}
        << QStringList{QStringLiteral("→ 单向"), QStringLiteral("→ 单向"), QStringLiteral("双向")};
    QTest::newRow("one-way, then two-way by the menu")
        << QStringLiteral("dt") << QList<int>{1}
        << QStringList{QStringLiteral("P1P2 P1>P2 甲>乙 0 35 10,10 20,20"),
                       QStringLiteral("P1P3 P1>P3 甲>丙 0 - -"),
                       QStringLiteral("P2P3 P2>P3 乙>丙 0 - -")}
        << QStringList{QStringLiteral("双向"), QStringLiteral("双向"), QStringLiteral("双向")};
}

void TestEditors::edgesEditorSetsDirection() {
    QFETCH(QString, commands);
    QFETCH(QList<int>, chosen);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, shown);
    Project project(3);
    int k = 0;
    // The names must be set before the edges are generated, because generation copies them into
    // the edge rows.
    for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")})
        project.db.exec(QStringLiteral("update points set Pname=? where dprid=1 and Pcode=?"),
                        {name, QStringLiteral("P%1").arg(++k)});
    generateCandidateEdges(project.db);
    project.db.exec(QStringLiteral("insert into edgebends (edgeid, dprid, bends) select id, 1,"
                                   " '10,10 20,20' from edges where Ecode='P1P2'"));
    // The left join keeps edges without bends in the result, and coalesce stops one NULL from
    // turning the whole text into NULL. The length is cast to text so that it can share a coalesce
    // with the dash.
    const auto rows = [&project] {
        return columnOf(project.db,
                        QStringLiteral("select e.Ecode || ' ' || e.Pcode1 || '>' || e.Pcode2 || ' '"
                                       " || e.Pname1 || '>' || e.Pname2 || ' ' || e.oneway || ' '"
                                       " || coalesce(cast(e.length as varchar(20)), '-') || ' ' ||"
                                       " coalesce(b.bends, '-') as v from edges as e left join"
                                       " edgebends as b on b.edgeid=e.id where e.dprid=1"
                                       " order by e.id"),
                        QStringLiteral("v"));
    };
    // Differs from the 35 typed later, so that taking the changes back can be seen to restore the
    // typed length as well as the direction.
    project.db.exec(QStringLiteral("update edges set length=30 where Ecode='P1P2'"));
    const QStringList before = rows();

    TF_E editor(project.db, project.id);
    editor.setMessenger(project.messenger);
    editor.show();
    editor.activateWindow();
    // Shortcuts sent to the grid take effect in an active window, so the test waits for activation
    // before it goes on.
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    editor.LoadData();
    QCOMPARE(editor.model()->columns().last().title, QStringLiteral("方向"));
    // A length typed but not yet stored goes in with the first command.
    typeInto(editor, 0, "length", QStringLiteral("35"));
    // The plain first click replaces the selection and the Ctrl clicks add to it. They land in the
    // Ecode column, which cannot be edited, so choosing a row changes no value.
    for (int i = 0; i < chosen.size(); ++i)
        QTest::mouseClick(editor.grid()->viewport(), Qt::LeftButton,
                          i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                          editor.grid()->visualRect(cell(editor, chosen.at(i), "Ecode")).center());
    editor.grid()->setFocus();
    for (const QChar command : commands) {
        const EdgeDirection direction =
            command.toUpper() == QLatin1Char('D')   ? EdgeDirection::OneWay
            : command.toUpper() == QLatin1Char('R') ? EdgeDirection::Reverse
                                                    : EdgeDirection::TwoWay;
        QAction* action = editor.directionAction(direction);
        QVERIFY(editor.grid()->actions().contains(action)); // in the grid's context menu
        if (command.isLower())
            action->trigger();
        else
            QTest::keySequence(editor.grid(), action->shortcut());
    }
    QCOMPARE(rows(), stored);
    // The grid shows each row as stored.
    QStringList firstNames;
    // For "P1P2 P2>P1 乙>甲 0 35 20,20 10,10", the third part by blanks is 乙>甲, and the text before
    // > is 乙.
    for (const QString& row : stored)
        firstNames << row.section(QLatin1Char(' '), 2, 2).section(QLatin1Char('>'), 0, 0);
    QCOMPARE(modelColumn(*editor.model(), QStringLiteral("Pname1")), firstNames);
    // Reads the display text of the column, since this test is about what the user sees and not
    // about the stored flag.
    const auto directions = [](EditorWindow& window) {
        QStringList texts;
        const int column = window.model()->columnOf(QStringLiteral("oneway"));
        for (int row = 0; row < window.model()->rowCount(); ++row)
            texts << window.model()->index(row, column).data().toString();
        return texts;
    };
    QCOMPARE(directions(editor), shown);
    QVERIFY(project.messages.isEmpty());

    TF_E again(project.db, project.id);
    again.LoadData();
    QCOMPARE(directions(again), shown);

    editor.close();
    // Applied with false, the window's changes bring back the rows as they were before it opened:
    // ends, names, bends, flag and the length of 30.
    applyGraphChange(project.db, editor.takeChanges(), false);
    QCOMPARE(rows(), before);
}

void TestEditors::gridStoresOnLeavingAndSave() {
    Project project;
    TF_P editor(project.db, project.id);
    editor.setMessenger(project.messenger);
    editor.show();
    editor.LoadData();

    // Leaving the row stores it; until then it is only the grid's.
    typeInto(editor, 0, "Pname", QStringLiteral("甲站"));
    typeInto(editor, 0, "Px", QStringLiteral("120"));
    QCOMPARE(storedName(project.db, QStringLiteral("P1")), QStringLiteral("P1"));
    QTest::keyClick(editor.grid(), Qt::Key_Down);
    QCOMPARE(storedName(project.db, QStringLiteral("P1")), QStringLiteral("甲站"));
    QCOMPARE(columnOf(project.db,
                      QStringLiteral("select Px from points where Pcode='P1' and dprid=1"),
                      QStringLiteral("Px")),
             QStringList{QStringLiteral("120")});

    // "保存" stores the row being edited, even the cell still being typed in, at most 50
    // characters of a text, and closes.
    typeInto(editor, 1, "memo", QString(60, QLatin1Char('x')), false);
    editor.Button1Click(); // as the button's shortcut would: the cell keeps the focus
    QVERIFY(!editor.isVisible());
    // The 60 characters typed come back as 50. This also shows that the text reached the model,
    // although the cell's editor was never closed by Enter.
    QCOMPARE(columnOf(project.db,
                      QStringLiteral("select memo from points where Pcode='P2' and dprid=1"),
                      QStringLiteral("memo")),
             QStringList{QString(50, QLatin1Char('x'))});
    QCOMPARE(storedName(project.db, QStringLiteral("P1")), QStringLiteral("甲站"));
    QVERIFY(project.messages.isEmpty());
}

void TestEditors::closeBoxDropsTheChange() {
    Project project;
    TF_P editor(project.db, project.id);
    editor.setMessenger(project.messenger);
    editor.show();
    editor.LoadData();
    typeInto(editor, 0, "Pname", QStringLiteral("left"));
    typeInto(editor, 1, "Pname", QStringLiteral("dropped")); // leaving row 0 stores it
    editor.close();
    QCOMPARE(storedName(project.db, QStringLiteral("P1")), QStringLiteral("left"));
    QCOMPARE(storedName(project.db, QStringLiteral("P2")), QStringLiteral("P2"));

    // The same window object is opened again. Loading must discard the edit left from the first
    // time, and the Down key then checks this: a surviving edit would be stored on leaving its
    // row.
    editor.show();
    editor.LoadData();
    QVERIFY(!editor.model()->isEditing());
    QCOMPARE(editor.model()->value(1, QStringLiteral("Pname")).toString(), QStringLiteral("P2"));
    QTest::keyClick(editor.grid(), Qt::Key_Down);
    QCOMPARE(storedName(project.db, QStringLiteral("P2")), QStringLiteral("P2"));
}

void TestEditors::unchangedCellWritesNothing() {
    // Opening a cell's editor and leaving it as it was is no edit: an empty note stays NULL.
    Project project;
    TF_P editor(project.db, project.id);
    editor.setMessenger(project.messenger);
    editor.show();
    editor.LoadData();
    EditorModel* model = editor.model();
    const int memo = model->columnOf(QStringLiteral("memo"));
    // The call reports success even though nothing becomes pending, because the given empty text
    // counts as equal to the NULL in the store.
    QVERIFY(model->setData(model->index(0, memo), QString(), Qt::EditRole));
    QVERIFY(!model->isEditing());
    QVERIFY(model->setData(model->index(0, memo), QStringLiteral("note"), Qt::EditRole));
    QVERIFY(model->isEditing());
    editor.Button1Click();
    // Of the five generated points one received a note, so four memos must still be NULL.
    QCOMPARE(
        columnOf(project.db,
                 QStringLiteral("select count(*) as n from points where memo is null and dprid=1"),
                 QStringLiteral("n")),
        QStringList{QStringLiteral("4")});
}

void TestEditors::nonNumberIsRefused() {
    Project project;
    TF_P editor(project.db, project.id);
    editor.setMessenger(project.messenger);
    editor.show();
    editor.LoadData();

    typeInto(editor, 0, "Pname", QStringLiteral("甲站"));
    typeInto(editor, 0, "Py", QStringLiteral("12a"));
    // The first message comes on Enter, as soon as the text reaches the model. The Down key and
    // the save button then add one each, which makes the three expected below.
    QCOMPARE(project.messages.size(), 1);
    QVERIFY(project.messages.at(0).contains(QStringLiteral("12a")));

    // The row is kept: neither leaving it nor "保存" stores it, and the window stays open.
    QTest::keyClick(editor.grid(), Qt::Key_Down);
    QCOMPARE(editor.grid()->currentIndex().row(), 0);
    QTest::mouseClick(child<QPushButton>(editor, "Button1"), Qt::LeftButton);
    QVERIFY(editor.isVisible());
    QCOMPARE(project.messages.size(), 3);
    // The valid name typed in the same row is held back together with the bad number: a row is
    // stored whole or not at all.
    QCOMPARE(storedName(project.db, QStringLiteral("P1")), QStringLiteral("P1"));

    // Corrected, it is stored.
    typeInto(editor, 0, "Py", QStringLiteral("-12"));
    QTest::mouseClick(child<QPushButton>(editor, "Button1"), Qt::LeftButton);
    QVERIFY(!editor.isVisible());
    QCOMPARE(columnOf(project.db,
                      QStringLiteral("select Py from points where Pcode='P1' and dprid=1"),
                      QStringLiteral("Py")),
             QStringList{QStringLiteral("-12")});

    // Or Escape cancels the change of the row.
    editor.show();
    editor.LoadData();
    typeInto(editor, 1, "Px", QStringLiteral("x"));
    QTest::keyClick(editor.grid(), Qt::Key_Escape);
    QVERIFY(!editor.model()->isEditing());
    QTest::keyClick(editor.grid(), Qt::Key_Down);
    QCOMPARE(editor.grid()->currentIndex().row(), 2);
    // The fourth message is for the "x" just typed. After Escape, moving to the next row is free
    // again and adds none.
    QCOMPARE(project.messages.size(), 4);
}

void TestEditors::pickers_data() {
    QTest::addColumn<bool>("start");
    QTest::addColumn<QStringList>("flaggedBefore");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QStringList>("flaggedAfter");
    const QStringList none;
    // The rows are built twice, once for each picker, and the prefix keeps their names distinct in
    // the test report.
    for (const bool start : {true, false}) {
        const char* side = start ? "start: " : "end: ";
        const auto row = [side](const char* name) -> QTestData& {
            return QTest::newRow(qPrintable(QString::fromLatin1(side) + QString::fromLatin1(name)));
        };
        row("P3") << start << none << QStringList{QStringLiteral("P3")}
                  << QStringList{QStringLiteral("P3")};
        // The last click decides: the flag set before and the one from the first click must both
        // be gone after saving.
        row("P3 then P5") << start << QStringList{QStringLiteral("P1")}
                          << QStringList{QStringLiteral("P3"), QStringLiteral("P5")}
                          << QStringList{QStringLiteral("P5")};
        // Clicking a flagged point toggles it off in the grid, but saving then gives the flag to
        // the picked point, so it ends up set.
        row("flagged point again")
            << start << QStringList{QStringLiteral("P4")} << QStringList{QStringLiteral("P4")}
            << QStringList{QStringLiteral("P4")};
        // Without a pick, saving moves no flag, so even a state with two flagged points is left as
        // it was.
        row("no click") << start << QStringList{QStringLiteral("P2"), QStringLiteral("P4")} << none
                        << QStringList{QStringLiteral("P2"), QStringLiteral("P4")};
    }
}

void TestEditors::pickers() {
    QFETCH(bool, start);
    QFETCH(QStringList, flaggedBefore);
    QFETCH(QStringList, clicks);
    QFETCH(QStringList, flaggedAfter);

    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    generatePoints(db, 5);
    const QString own = start ? QStringLiteral("isbegin") : QStringLiteral("isend");
    const QString other = start ? QStringLiteral("isend") : QStringLiteral("isbegin");
    for (const QString& code : flaggedBefore)
        db.exec(QStringLiteral("update points set %1=TRUE where Pcode=?").arg(own), {code});
    // Gives the other flag a known holder, so that the check after saving can show that one picker
    // does not touch the other's column.
    db.exec(QStringLiteral("update points set %1=TRUE where Pcode='P2'").arg(other));

    QSignalSpy redraws(&form, &TForm1::refreshed);
    QString picked;
    ModalEditorDriver driver([&](EditorWindow* editor) {
        auto* picker = static_cast<TPicker*>(editor);
        QCOMPARE(picker->pickedCode, QString());
        // Maps a code to its grid row: P3 gives 3 - 1 = 2. This holds because the points were
        // generated in order and the grid lists them by that order.
        for (const QString& code : clicks)
            clickCell(*picker, code.mid(1).toInt() - 1, start ? "isbegin" : "isend");
        picked = picker->pickedCode;
        QTest::mouseClick(child<QPushButton>(*picker, "Button1"), Qt::LeftButton);
    });
    QTest::mouseClick(child<QPushButton>(form, start ? "Button9" : "Button10"), Qt::LeftButton);
    QCOMPARE(driver.opened, start ? QStringLiteral("F_begin") : QStringLiteral("F_end"));
    // With no clicks the index is -1, and value() then gives an empty string, which is the
    // expected pick in that case.
    QCOMPARE(picked, clicks.value(clicks.size() - 1));
    QCOMPARE(flagged(db, own), flaggedAfter);
    QCOMPARE(flagged(db, other), QStringList{QStringLiteral("P2")});
    QCOMPARE(redraws.count(), 1);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestEditors::pickedCodeOnlyFromTheFlagColumn() {
    Project project;
    TF_end picker(project.db, project.id);
    picker.setMessenger(project.messenger);
    picker.show();
    picker.LoadData();
    const int flagColumn = picker.model()->columnOf(QStringLiteral("isend"));
    // The picker's own flag column is marked red and can be checked. The other flag is shown as
    // well but is neither coloured nor checkable.
    QCOMPARE(cell(picker, 0, "isend").data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::red));
    QVERIFY(!cell(picker, 0, "isbegin").data(Qt::BackgroundRole).isValid());
    QVERIFY(cell(picker, 0, "isend").flags() & Qt::ItemIsUserCheckable);
    QVERIFY(!(cell(picker, 0, "isbegin").flags() & Qt::ItemIsUserCheckable));
    QVERIFY(!(cell(picker, 0, "Pname").flags() & Qt::ItemIsEditable));
    QCOMPARE(picker.grid()->columnWidth(flagColumn), 75);

    clickCell(picker, 2, "isend");
    clickCell(picker, 3, "Pcode");
    clickCell(picker, 4, "isbegin");
    // The later clicks on the code and on the other flag must neither replace the pick nor clear
    // it.
    QCOMPARE(picker.pickedCode, QStringLiteral("P3"));
    QCOMPARE(picker.model()->value(4, QStringLiteral("isbegin")).toBool(), false);
    QTest::mouseClick(child<QPushButton>(picker, "Button1"), Qt::LeftButton);
    QCOMPARE(flagged(project.db, QStringLiteral("isend")), QStringList{QStringLiteral("P3")});
    QVERIFY(flagged(project.db, QStringLiteral("isbegin")).isEmpty());

    picker.show();
    picker.LoadData();
    // Loading resets the pick, so a window that is opened again and saved without a click does not
    // repeat the earlier choice.
    QVERIFY(picker.pickedCode.isEmpty());
}

void TestEditors::spaceBarIsAPlainEdit() {
    Project project;
    project.db.exec(QStringLiteral("update points set isbegin=TRUE where Pcode='P1'"));
    TF_begin picker(project.db, project.id);
    picker.setMessenger(project.messenger);
    picker.show();
    picker.LoadData();
    picker.grid()->setCurrentIndex(cell(picker, 3, "isbegin"));
    // The key toggles the check box of P4 but does not count as a pick. Saving therefore stores a
    // simple edit and moves no flag, which leaves P1 and P4 both set.
    QTest::keyClick(picker.grid(), Qt::Key_Space);
    QVERIFY(picker.pickedCode.isEmpty());
    QTest::mouseClick(child<QPushButton>(picker, "Button1"), Qt::LeftButton);
    QCOMPARE(flagged(project.db, QStringLiteral("isbegin")),
             (QStringList{QStringLiteral("P1"), QStringLiteral("P4")}));
}

void TestEditors::generationIsAllOrNothing() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    Database& db = form.ADOConnection1;
    // The refusal hits the third insert, when P1 and P2 have already gone in. Finding no points
    // afterwards therefore shows a rollback and not just an early stop.
    const QString failPoints =
        refuseInStore(db, QStringLiteral("points"), QStringLiteral("insert"),
                      QStringLiteral("disk full"), QStringLiteral("new.Pcode='P3'"));
    // Two answers are queued because the failed command asks for the number once and the repeated
    // command asks again.
    dialogs.inputs = {QStringLiteral("5"), QStringLiteral("5")};
    {
        ModalEditorDriver driver;
        QTest::mouseClick(child<QPushButton>(form, "Button5"), Qt::LeftButton);
        QVERIFY(driver.opened.isEmpty());
    }
    QCOMPARE(dialogs.messages.size(), 1);
    QVERIFY2(tellsStoreError(dialogs.messages[0], QStringLiteral("disk full")),
             qPrintable(dialogs.messages[0]));
    QCOMPARE(countOf(db, QStringLiteral("points where dprid=1")), 0);

    // Asked again, the command completes the set.
    allowInStore(db, QStringLiteral("points"), failPoints);
    {
        ModalEditorDriver driver;
        QTest::mouseClick(child<QPushButton>(form, "Button5"), Qt::LeftButton);
        QCOMPARE(driver.rows, 5);
    }
    QCOMPARE(userPointCodes(db), numbered(5));

    // P2P4 is the sixth edge, after the four edges of P1 and P2P3, so five inserts have to be
    // undone. The points are already stored and are not part of this transaction.
    const QString failEdges =
        refuseInStore(db, QStringLiteral("edges"), QStringLiteral("insert"),
                      QStringLiteral("disk full"), QStringLiteral("new.Ecode='P2P4'"));
    {
        ModalEditorDriver driver;
        QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        QVERIFY(driver.opened.isEmpty());
    }
    QCOMPARE(dialogs.messages.size(), 2);
    QCOMPARE(countOf(db, QStringLiteral("edges where dprid=1")), 0);
    allowInStore(db, QStringLiteral("edges"), failEdges);
    {
        ModalEditorDriver driver;
        QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
        QCOMPARE(driver.rows, 10);
    }
    QCOMPARE(countOf(db, QStringLiteral("edges where dprid=1")), 10);
}

void TestEditors::cancelledGenerationStoresNothing() {
    Project project(0);
    QList<qint64> reports;
    // Each report adds two numbers to the list, so the size reaches 4 at the second report and the
    // function then answers false, which cancels the run.
    const CountedProgress cancelAtSecond = [&](qint64 done, qint64 total) {
        reports << done << total;
        return reports.size() < 4;
    };
    QVERIFY(!generatePoints(project.db, 5000, cancelAtSecond));
    QCOMPARE(reports, (QList<qint64>{ProgressStep, 5000, 2 * ProgressStep, 5000}));
    // No user points were made, so the 12 left are those the fresh store already holds. The count
    // is over both projects, which would also reveal points stored under the wrong one.
    QCOMPARE(countOf(project.db, QStringLiteral("points")), 12);

    QVERIFY(generatePoints(project.db, 100));
    reports.clear();
    QVERIFY(!generateCandidateEdges(project.db, cancelAtSecond));
    // The total is 100*99/2 = 4950 edges. The list ends with the second report, so generation
    // stops as soon as it is told to.
    QCOMPARE(reports, (QList<qint64>{ProgressStep, 4950, 4000, 4950}));
    QCOMPARE(countOf(project.db, QStringLiteral("edges where dprid=1")), 0);
    // The command to make edges goes by whether the project has some, so a cancelled run must
    // leave it as though it had not been tried.
    QVERIFY(!userProjectHasEdges(project.db));
}

void TestEditors::progressWindowCancels() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // 400 points make 79800 candidate edges, which gives the run enough work for its progress
    // window to appear and be cancelled.
    generatePoints(form.ADOConnection1, 400);
    QSignalSpy redraws(&form, &TForm1::refreshed);

    QTimer canceller;
    int cancelled = 0;
    connect(&canceller, &QTimer::timeout, [&] {
        if (auto* progress = form.findChild<QProgressDialog*>()) {
            progress->cancel();
            ++cancelled;
            canceller.stop();
        }
    });
    // An interval of 0 fires whenever events are processed, including while the generation updates
    // its progress window. The timer stops at the first cancel, so a count of 1 proves that the
    // window was there.
    canceller.start(0);
    ModalEditorDriver driver;
    QTest::mouseClick(child<QPushButton>(form, "Button2"), Qt::LeftButton);
    QCOMPARE(cancelled, 1);
    QVERIFY(driver.opened.isEmpty());
    QCOMPARE(countOf(form.ADOConnection1, QStringLiteral("edges where dprid=1")), 0);
    // Unlike cancelling the question for the number of points, cancelling here opens no editor and
    // does not redraw the graph.
    QCOMPARE(redraws.count(), 0);
    QVERIFY(dialogs.messages.isEmpty());
}

void TestEditors::pickerSaveIsOneTransaction() {
    Project project;
    project.db.exec(QStringLiteral("update points set isbegin=TRUE where Pcode='P2'"));
    // Only the flag's move fails (it cannot clear P2); the click's own toggle of P5 would pass.
    const QString failMove = refuseInStore(
        project.db, QStringLiteral("points"), QStringLiteral("update of isbegin"),
        QStringLiteral("locked"), QStringLiteral("old.Pcode='P2' and not new.isbegin"));
    TF_begin picker(project.db, project.id);
    picker.setMessenger(project.messenger);
    picker.show();
    picker.LoadData();
    clickCell(picker, 4, "isbegin");
    QCOMPARE(picker.pickedCode, QStringLiteral("P5"));
    // The click's own toggle is still pending at this point, so saving has two things to store:
    // the edited row and the move of the flag.
    QVERIFY(picker.model()->isEditing());
    QTest::mouseClick(child<QPushButton>(picker, "Button1"), Qt::LeftButton);
    QVERIFY(picker.isVisible());
    QCOMPARE(project.messages.size(), 1);
    QVERIFY2(tellsStoreError(project.messages[0], QStringLiteral("locked")),
             qPrintable(project.messages[0]));
    // Neither the toggle nor the move is stored, and the toggle is still pending in the grid.
    QCOMPARE(flagged(project.db, QStringLiteral("isbegin")), QStringList{QStringLiteral("P2")});
    QVERIFY(picker.model()->isEditing());

    allowInStore(project.db, QStringLiteral("points"), failMove);
    // The retry needs no new click, because both the pick and the pending toggle outlived the
    // failed save.
    QTest::mouseClick(child<QPushButton>(picker, "Button1"), Qt::LeftButton);
    QVERIFY(!picker.isVisible());
    QCOMPARE(flagged(project.db, QStringLiteral("isbegin")), QStringList{QStringLiteral("P5")});
}

void TestEditors::pickerLeavesTheOtherProjectAlone() {
    Project project;
    // Makes one text for each demonstration point, such as "X:10" for a point X with isbegin set
    // and isend not, so a single list comparison covers both flags.
    const QString demoFlags =
        QStringLiteral("select Pcode || ':' || cast(isbegin as integer) ||"
                       " cast(isend as integer) as f from points where dprid=2 order by id");
    const QStringList before = columnOf(project.db, demoFlags, QStringLiteral("f"));
    for (const bool start : {true, false}) {
        std::unique_ptr<TPicker> picker;
        if (start)
            picker = std::make_unique<TF_begin>(project.db, project.id);
        else
            picker = std::make_unique<TF_end>(project.db, project.id);
        picker->setMessenger(project.messenger);
        picker->show();
        picker->LoadData();
        clickCell(*picker, 0, start ? "isbegin" : "isend");
        QTest::mouseClick(child<QPushButton>(*picker, "Button1"), Qt::LeftButton);
        QVERIFY(!picker->isVisible());
    }
    // Both passes click the first row, so P1 ends up as start and end at once: the two flags are
    // independent, and neither picker rules out the point chosen in the other.
    QCOMPARE(flagged(project.db, QStringLiteral("isbegin")), QStringList{QStringLiteral("P1")});
    QCOMPARE(flagged(project.db, QStringLiteral("isend")), QStringList{QStringLiteral("P1")});
    QCOMPARE(columnOf(project.db, demoFlags, QStringLiteral("f")), before);
}

void TestEditors::vanishedRowIsNotLostSilently() {
    Project project;
    TF_P editor(project.db, project.id);
    editor.setMessenger(project.messenger);
    editor.show();
    editor.LoadData();
    typeInto(editor, 2, "Pname", QStringLiteral("丙站"));
    // Meanwhile another program clears the project.
    project.db.exec(QStringLiteral("delete from points where dprid=1"));
    // The row to be updated no longer exists. The save must report that instead of closing as if
    // it had worked, and the typed text stays in the grid.
    QTest::mouseClick(child<QPushButton>(editor, "Button1"), Qt::LeftButton);
    QVERIFY(editor.isVisible());
    QCOMPARE(project.messages.size(), 1);
    QVERIFY2(project.messages.at(0).contains(QStringLiteral("不在数据库中")),
             qPrintable(project.messages.at(0)));
    QVERIFY(editor.model()->isEditing());
}

void TestEditors::largeEdgeSetOpensLazily() {
    Project project(120); // 7140 candidate edges
    QVERIFY(generateCandidateEdges(project.db));
    TF_E editor(project.db, project.id);
    editor.show();
    editor.LoadData();
    // Loading brings in just the first page, and the rest follows through fetchMore() as a
    // scrolling view would ask for it.
    QCOMPARE(editor.model()->rowCount(), EditorModel::PageSize);
    while (editor.model()->canFetchMore())
        editor.model()->fetchMore();
    QCOMPARE(editor.model()->rowCount(), 7140);
    const QStringList codes = modelColumn(*editor.model(), QStringLiteral("Ecode"));
    // P1 has 119 edges and P2 has 118, so P3P4 is at index 237 and P3P22 at 255, the last row of a
    // page of 256. The next code shows that no row is lost or repeated where two pages meet.
    QCOMPARE(codes.at(EditorModel::PageSize - 1), QStringLiteral("P3P22"));
    QCOMPARE(codes.at(EditorModel::PageSize), QStringLiteral("P3P23"));
    QCOMPARE(codes.last(), QStringLiteral("P119P120"));
}

void TestEditors::rowStoreKeepsValues_data() {
    QTest::addColumn<QVariant>("value");
    QTest::newRow("whole number") << QVariant(qlonglong(42));
    QTest::newRow("text") << QVariant(QStringLiteral("P1"));
    // Built from an empty literal so that the string is empty but not null. The next row is the
    // null counterpart, and the store must keep the two apart.
    QTest::newRow("empty text") << QVariant(QString(QLatin1String("")));
    QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("null number") << QVariant(QMetaType::fromType<qlonglong>());
    // A variant without a type, unlike the two null rows above, which still carry the type they
    // would have had.
    QTest::newRow("no value") << QVariant();
    QTest::newRow("boolean") << QVariant(true);
    QTest::newRow("int") << QVariant(7);
    QTest::newRow("fraction") << QVariant(2.5);
}

// Each value reads back equal, of its own type and nullness, between rows of other kinds in the
// same column, and after its row was changed to another kind and back.
void TestEditors::rowStoreKeepsValues() {
    QFETCH(QVariant, value);
    // Equality alone is too weak here, since variants holding numbers of different types can
    // compare equal. The type and the null state are therefore compared as well.
    auto same = [](const QVariant& got, const QVariant& expected) {
        return got.metaType() == expected.metaType() && got.isNull() == expected.isNull() &&
               got == expected;
    };
    const QVariant before(QMetaType::fromType<qlonglong>());
    const QVariant after(QStringLiteral("P2"));
    RowStore rows(2);
    rows.append({before, 1});
    rows.append({value, 2});
    rows.append({after, 3});
    QCOMPARE(rows.size(), size_t(3));
    QVERIFY(same(rows.at(0, 0), before));
    QVERIFY(same(rows.at(1, 0), value));
    QVERIFY(same(rows.at(2, 0), after));
    QCOMPARE(rows.row(1), (QVariantList{value, 2}));

    // Replaces the value with a text, which for most of the data rows is another kind, and then
    // puts it back. The row after it is checked again to show that changing one row does not
    // disturb its neighbour.
    rows.setRow(1, {QVariant(QStringLiteral("x")), 5});
    QVERIFY(same(rows.at(1, 0), QVariant(QStringLiteral("x"))));
    rows.setRow(1, {value, 6});
    QVERIFY(same(rows.at(1, 0), value));
    QVERIFY(same(rows.at(1, 1), QVariant(6)));
    QVERIFY(same(rows.at(2, 0), after));

    // The store must be usable again after clearing, with the new row at index 0 and nothing left
    // over from the old ones.
    rows.clear();
    QCOMPARE(rows.size(), size_t(0));
    rows.append({value, 1});
    QVERIFY(same(rows.at(0, 0), value));
}

void TestEditors::rowStoreSharesRepeatedTexts() {
    RowStore rows(1);
    // arg() builds a new string on each pass, so the texts do not share memory when they are
    // handed over. Sharing found afterwards is therefore the work of the store.
    for (int i = 0; i < 3; ++i)
        rows.append({QVariant(QStringLiteral("P%1").arg(7))});
    const QString first = rows.at(0, 0).toString();
    // Compares the memory behind the two strings and not their characters, so equal but separate
    // copies would fail. The check after it makes sure that the shared text is also the right one.
    QVERIFY(first.isSharedWith(rows.at(2, 0).toString()));
    QCOMPARE(rows.at(2, 0).toString(), QStringLiteral("P7"));
}

// Supplies main() with a QApplication, which the windows in these tests need. The moc file is
// included after it because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
