// The store's projects beside the user and demonstration projects: made, listed, renamed, copied
// and removed, each command whole or not at all.
#include "coderules.h"
#include "commanderror.h"
#include "database.h"
#include "dataset.h"
#include "generation.h"
#include "graphedits.h"
#include "pointsearch.h"
#include "projectcatalog.h"
#include "projectunits.h"
#include "storeerror.h"
#include "testsupport.h"

#include <QTest>
#include <functional>

namespace {

// Three points and two edges that name their points by position in `rows.points`: a to b, then b
// to c. The points' codes stay empty because the store gives them by position (P1, P2, P3). No
// edge joins a and c, which leaves P1P3 free for tests that add an unconnected edge.
ProjectRows triangle(const QString& prefix, int lengthFactor = 1) {
    ProjectRows rows;
    rows.points = {{{}, prefix + QStringLiteral("a"), QStringLiteral("n"), 10, 10, true, false},
                   {{}, prefix + QStringLiteral("b"), {}, 50, 10, false, false},
                   {{}, prefix + QStringLiteral("c"), {}, 30, 40, false, true}};
    rows.edges = {{0, 1, 40, 40, {}, {}}, {1, 2, 36, {}, QStringLiteral("m"), {}}};
    rows.lengthFactor = lengthFactor;
    return rows;
}

// Counts every row under `dprid`, so edges whose Relation is FALSE count too. The table's name is
// put into the text because SQL cannot bind a table name; the project's number is bound.
int rowsOf(Database& db, const QString& table, int dprid) {
    DataSet query(db);
    query.open(QStringLiteral("select count(*) as n from %1 where dprid=?").arg(table), {dprid});
    return query.integer(QStringLiteral("n"));
}

// Each project as "number:name" in the order listed, so one comparison checks numbers, names,
// order and that nothing else is listed.
QStringList names(Database& db) {
    QStringList list;
    for (const ProjectInfo& project : listProjects(db))
        list << QStringLiteral("%1:%2").arg(project.id.value()).arg(project.name);
    return list;
}

// Compares by position, so the order of points and edges matters as well. The sizes come first
// because a failed QCOMPARE returns from this helper, which keeps the loops from reading past the
// end of `b`. That return leaves only the helper: the calling test is marked failed but runs on.
void compareRows(const ProjectRows& a, const ProjectRows& b) {
    QCOMPARE(a.points.size(), b.points.size());
    for (size_t i = 0; i < a.points.size(); ++i) {
        QCOMPARE(a.points[i].code, b.points[i].code);
        QCOMPARE(a.points[i].name, b.points[i].name);
        QCOMPARE(a.points[i].memo, b.points[i].memo);
        QCOMPARE(QPoint(a.points[i].x, a.points[i].y), QPoint(b.points[i].x, b.points[i].y));
        QCOMPARE(a.points[i].isBegin, b.points[i].isBegin);
        QCOMPARE(a.points[i].isEnd, b.points[i].isEnd);
    }
    QCOMPARE(a.edges.size(), b.edges.size());
    for (size_t i = 0; i < a.edges.size(); ++i) {
        QCOMPARE(a.edges[i].first, b.edges[i].first);
        QCOMPARE(a.edges[i].second, b.edges[i].second);
        QCOMPARE(a.edges[i].length, b.edges[i].length);
        QCOMPARE(a.edges[i].lengthCal, b.edges[i].lengthCal);
        QCOMPARE(a.edges[i].memo, b.edges[i].memo);
        QCOMPARE(a.edges[i].bends, b.edges[i].bends);
        QCOMPARE(a.edges[i].oneway, b.edges[i].oneway);
    }
    QCOMPARE(a.lengthFactor, b.lengthFactor);
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name
// ending in `_data`. Tests that use the store open one of their own holding only the two built-in
// projects, and the exact numbers they expect, such as 3 for the first project made, depend on
// that.
class TestProjects : public QObject {
    Q_OBJECT

private slots:
    void projectsAreMadeListedAndRenamed();
    void emptyProjectsTakeTheirOwnIds();
    void copyTakesEveryRow();
    void deleteRemovesProjectAndRows();
    void builtInProjectsAreRefused_data();
    void builtInProjectsAreRefused();
    void projectNamesAreChecked_data();
    void projectNamesAreChecked();
    void namesFromFilesAreShortened_data();
    void namesFromFilesAreShortened();
    void failureMidwayLeavesNothing_data();
    void failureMidwayLeavesNothing();
    void bendsOfOtherProjectsStay_data();
    void bendsOfOtherProjectsStay();
    void wholeTextsFollowTheirRows_data();
    void wholeTextsFollowTheirRows();
};

// A store that has never made a project lists the two built-in ones; new projects take the next
// number that neither the list nor any row uses.
void TestProjects::projectsAreMadeListedAndRenamed() {
    // Declared before `db`, so that the database is destroyed first and the directory after it.
    TempWorkDir dir;
    Database db;
    db.open();
    QCOMPARE(names(db), (QStringList{QStringLiteral("1:用户项目"), QStringLiteral("2:演示项目")}));
    QCOMPARE(listProjects(db)[1].counts.points, qint64(12));

    QCOMPARE(createProject(db, QStringLiteral(" 甲 ")).value(), 3);
    // Rows left under 7 by another program keep their number to themselves.
    db.exec(QStringLiteral("insert into points (dprid, Pcode) values (7, 'P1')"));
    const std::optional<ProjectId> second =
        createProjectFrom(db, QStringLiteral("乙"), triangle(QStringLiteral("x")));
    QVERIFY(second);
    // One past the highest number in use, which is the 7 of the bare row: the gap from 4 to 6 is
    // not filled.
    QCOMPARE(second->value(), 8);
    renameProject(db, ProjectId(3), QStringLiteral("丙"));

    const std::vector<ProjectInfo> projects = listProjects(db);
    QCOMPARE(names(db), (QStringList{QStringLiteral("1:用户项目"), QStringLiteral("2:演示项目"),
                                     QStringLiteral("3:丙"), QStringLiteral("8:乙")}));
    // The fourth entry is project 8. Number 7 has a point but no entry, so it is kept from new
    // projects without being listed.
    QCOMPARE(projects[3].counts.points, qint64(3));
    QCOMPARE(projects[3].counts.connectedEdges, qint64(2));
    QVERIFY(QDateTime::fromString(projects[3].created, Qt::ISODate).isValid());
    QCOMPARE(projectName(db, ProjectId(8)), QStringLiteral("乙"));
    // Asking for the name of a project that does not exist gives an empty text, while renaming it,
    // below, is refused.
    QCOMPARE(projectName(db, ProjectId(9)), QString());

    QVERIFY_THROWS_EXCEPTION(CommandError, renameProject(db, ProjectId(3), QStringLiteral("  ")));
    QVERIFY_THROWS_EXCEPTION(CommandError, renameProject(db, ProjectId(9), QStringLiteral("丁")));
    QVERIFY_THROWS_EXCEPTION(CommandError, createProject(db, QString()));
    // The refused blank name has not replaced the one set before.
    QCOMPARE(projectName(db, ProjectId(3)), QStringLiteral("丙"));
}

// A project with no rows yet is known by its entry in the list alone: the next one made after it
// takes the number after it, and both keep their names.
void TestProjects::emptyProjectsTakeTheirOwnIds() {
    TempWorkDir dir;
    Database db;
    db.open();
    // A refusal here would mean that two projects were given the same number or name, so its
    // message is reported as the reason for the failure.
    try {
        const ProjectId first = createProject(db, QStringLiteral("甲"));
        const ProjectId second = createProject(db, QStringLiteral("乙"));
        // The original has no rows, so the copy has none either, and its number too can only be
        // told from the list.
        const ProjectId copy = copyProject(db, second, QStringLiteral("乙 副本"));
        QCOMPARE(first.value(), 3);
        QCOMPARE(second.value(), 4);
        QCOMPARE(copy.value(), 5);
    } catch (const CommandError& error) {
        QFAIL(qPrintable(error.message()));
    }
    QCOMPARE(names(db), (QStringList{QStringLiteral("1:用户项目"), QStringLiteral("2:演示项目"),
                                     QStringLiteral("3:甲"), QStringLiteral("4:乙"),
                                     QStringLiteral("5:乙 副本")}));
}

// A copy holds every point and edge of its original, unconnected edges, search marks and the
// bends of roads included, and the factor its lengths were stored with; the original stays as it
// was.
void TestProjects::copyTakesEveryRow() {
    TempWorkDir dir;
    Database db;
    db.open();
    ProjectRows road = triangle(QStringLiteral("k"), 1000);
    // One way from the third point to the second, its bends in that order.
    road.edges[1] = {2, 1, 36, {}, QStringLiteral("m"), {{38, 33}, {45, 20}}, true};
    const ProjectId original = *createProjectFrom(db, QStringLiteral("公里"), road);
    // The rows were given without codes, so the expected ones are filled in as the store numbers
    // them before the two are compared.
    for (size_t i = 0; i < road.points.size(); ++i)
        road.points[i].code = pointCode(int(i) + 1);
    compareRows(readProject(db, original), road);
    // Written straight into the table, since rows made by `triangle` hold connected edges only.
    // The values 2 and 5 are marks of a search, and differ from each other so that a mix-up of the
    // two columns would show.
    db.exec(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Relation, status,"
                           " lengthDy) values (?, 'P1P3', 'P1', 'P3', FALSE, 2, 5)"),
            {original.value()});

    const ProjectId copy = copyProject(db, original, QStringLiteral("公里 副本"));
    QCOMPARE(copy.value(), original.value() + 1);
    // This does not look at `status` or `lengthDy`, which is why the marks are read by a query of
    // their own below.
    compareRows(readProject(db, copy), readProject(db, original));
    QCOMPARE(lengthFactorOf(db, copy), 1000);
    // The two edges of the road and the unconnected one added by hand.
    QCOMPARE(rowsOf(db, QStringLiteral("edges"), copy.value()), 3);
    DataSet marks(db);
    marks.open(
        QStringLiteral("select status, lengthDy from edges where dprid=? and Relation=FALSE"),
        {copy.value()});
    // The query stands on its first row once opened, and just one edge of the copy is unconnected,
    // so nothing has to be moved.
    QCOMPARE(marks.integer(QStringLiteral("status")), 2);
    QCOMPARE(marks.integer(QStringLiteral("lengthDy")), 5);
    // The one-way edge is stored from its tail, as its code says.
    DataSet oneWay(db);
    oneWay.open(QStringLiteral("select Ecode, Pcode1, Pname1, oneway from edges"
                               " where dprid=? and Relation=TRUE order by id"),
                {copy.value()});
    // In id order the two-way edge from the first point to the second comes first; the one-way
    // edge is the row after it.
    QCOMPARE(oneWay.integer(QStringLiteral("oneway")), 0);
    oneWay.next();
    // The edge was given as {2, 1}, positions counted from 0, so it runs from P3 to P2. Its first
    // name is then that of the third point, "k" and "c". Had the store put the lower code first,
    // this would read P2P3 and the direction would be lost.
    QCOMPARE(oneWay.text(QStringLiteral("Ecode")), QStringLiteral("P3P2"));
    QCOMPARE(oneWay.text(QStringLiteral("Pcode1")), QStringLiteral("P3"));
    QCOMPARE(oneWay.text(QStringLiteral("Pname1")), QStringLiteral("kc"));
    QCOMPARE(oneWay.integer(QStringLiteral("oneway")), 1);

    // The demonstration project copies too, and stays.
    const ProjectId demo = copyProject(db, ProjectId::Demonstration, QStringLiteral("演示 副本"));
    compareRows(readProject(db, demo), readProject(db, ProjectId::Demonstration));
    QCOMPARE(rowsOf(db, QStringLiteral("points"), 2), 12);
}

// Two projects alike in all but name and one bend, (30, 5) against (30, 15). Deleting the first
// must take its rows from every table, and the different bend shows that what remains belongs to
// the second.
void TestProjects::deleteRemovesProjectAndRows() {
    TempWorkDir dir;
    Database db;
    db.open();
    ProjectRows road = triangle(QStringLiteral("g"), 10);
    road.edges[0].bends = {{30, 5}};
    const ProjectId gone = *createProjectFrom(db, QStringLiteral("去"), road);
    road.edges[0].bends = {{30, 15}};
    const ProjectId kept = *createProjectFrom(db, QStringLiteral("留"), road);
    // A third edge, unconnected: it must go with the others although the counts returned below
    // speak of connected edges only.
    db.exec(QStringLiteral("insert into edges (dprid, Ecode, Relation) values (?, 'P1P3', FALSE)"),
            {gone.value()});

    const ProjectCounts counts = deleteProject(db, gone);
    // Bends lie in a table of their own, so they have to be removed besides the edges.
    QCOMPARE(rowsOf(db, QStringLiteral("edgebends"), gone.value()), 0);
    QCOMPARE(readProject(db, kept).edges[0].bends, (std::vector<QPoint>{{30, 15}}));
    QCOMPARE(counts.points, qint64(3));
    QCOMPARE(counts.connectedEdges, qint64(2));
    QCOMPARE(rowsOf(db, QStringLiteral("points"), gone.value()), 0);
    QCOMPARE(rowsOf(db, QStringLiteral("edges"), gone.value()), 0);
    // The project was stored with 10; a project without a stored factor reads as 1, so 1 shows
    // that the factor went too.
    QCOMPARE(lengthFactorOf(db, gone), 1);
    // The project kept is still number 4: removing number 3 does not renumber those after it.
    QCOMPARE(names(db), (QStringList{QStringLiteral("1:用户项目"), QStringLiteral("2:演示项目"),
                                     QStringLiteral("4:留")}));
    QCOMPARE(rowsOf(db, QStringLiteral("points"), kept.value()), 3);
    QCOMPARE(rowsOf(db, QStringLiteral("points"), 2), 12);
}

// Both commands on both built-in projects, 1 and 2, as each command has to refuse by itself.
void TestProjects::builtInProjectsAreRefused_data() {
    QTest::addColumn<int>("dprid");
    QTest::addColumn<bool>("remove");
    QTest::newRow("delete the user project") << 1 << true;
    QTest::newRow("delete the demonstration project") << 2 << true;
    QTest::newRow("rename the user project") << 1 << false;
    QTest::newRow("rename the demonstration project") << 2 << false;
}

void TestProjects::builtInProjectsAreRefused() {
    QFETCH(int, dprid);
    QFETCH(bool, remove);
    TempWorkDir dir;
    Database db;
    db.open();
    // Gives the user project three points, so that a deletion that went ahead would change the
    // count checked at the end.
    QVERIFY(replaceProject(db, ProjectId::User, triangle(QStringLiteral("u"))));
    try {
        if (remove)
            deleteProject(db, ProjectId(dprid));
        else
            renameProject(db, ProjectId(dprid), QStringLiteral("新名"));
        // Reached only when the command returned without throwing.
        QFAIL("no refusal");
    } catch (const CommandError& error) {
        // The wording is checked too, because a CommandError can also come from a bad name or an
        // unknown project, which would not show that built-in projects are protected.
        QVERIFY2(error.message().contains(QStringLiteral("程序自带的项目")),
                 qPrintable(error.message()));
    } catch (const std::exception& unexpected) {
        QFAIL(unexpected.what());
    }
    QCOMPARE(rowsOf(db, QStringLiteral("points"), 1), 3);
    QCOMPARE(rowsOf(db, QStringLiteral("points"), 2), 12);
    QCOMPARE(names(db), (QStringList{QStringLiteral("1:用户项目"), QStringLiteral("2:演示项目")}));
}

// Names at and just past the limit. The expected messages spell out 100 and 101, so they have to
// change together with `ProjectNameLength`.
void TestProjects::projectNamesAreChecked_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("taken"); // empty: refused
    QTest::addColumn<QString>("reason");
    const QString hundred = QString(ProjectNameLength, QChar(0x6cb3)); // 河
    // One character outside the 16-bit range, held as two QChars. A hundred of them are 200 units
    // long and must still be accepted; a hundred and one must be reported as 101, not 202.
    const QString face = QString::fromUcs4(U"\U0001F600");
    QTest::newRow("empty") << QString() << QString() << QStringLiteral("不能为空");
    QTest::newRow("spaces only") << QStringLiteral("   ") << QString()
                                 << QStringLiteral("不能为空");
    QTest::newRow("as long as allowed") << hundred << hundred << QString();
    // With its three spaces the text is 103 characters long, so it passes only if the spaces are
    // taken off before the length is checked.
    QTest::newRow("spaces around do not count")
        << QStringLiteral("  %1 ").arg(hundred) << hundred << QString();
    QTest::newRow("one character too long")
        << hundred + QStringLiteral("x") << QString() << QStringLiteral("这个名称有 101 个字符");
    QTest::newRow("ten thousand characters")
        << QString(10000, QLatin1Char('n')) << QString() << QStringLiteral("最长 100 个字符");
    // Characters, not UTF-16 units: a pair counts once.
    QTest::newRow("pairs as long as allowed")
        << face.repeated(ProjectNameLength) << face.repeated(ProjectNameLength) << QString();
    QTest::newRow("pairs one too long") << face.repeated(ProjectNameLength + 1) << QString()
                                        << QStringLiteral("这个名称有 101 个字符");
}

// Every command that names a project takes the same names and refuses the same, saying why and
// leaving the projects as they were.
void TestProjects::projectNamesAreChecked() {
    QFETCH(QString, name);
    QFETCH(QString, taken);
    QFETCH(QString, reason);
    TempWorkDir dir;
    Database db;
    db.open();
    // The project that the rename command works on. It is made before the list is noted, so
    // `before` includes it and its first name.
    const ProjectId renamed = createProject(db, QStringLiteral("原名"));
    const QStringList before = names(db);
    // One signature for all four, so that a single loop can run them. Each gives the number of the
    // project that should now bear the name, and the rename gives back the number it was handed.
    // The lambdas hold references to the locals of this test, so they must not outlive it.
    const std::vector<std::pair<const char*, std::function<ProjectId()>>> commands{
        {"create", [&] { return createProject(db, name); }},
        {"create from rows",
         [&] { return createProjectFrom(db, name, triangle(QStringLiteral("r"))).value(); }},
        {"copy", [&] { return copyProject(db, ProjectId::Demonstration, name); }},
        {"rename",
         [&] {
             renameProject(db, renamed, name);
             return renamed;
         }},
    };
    for (const auto& [command, run] : commands) {
        const QString what = QString::fromLatin1(command);
        if (taken.isEmpty()) {
            try {
                run();
                QFAIL(qPrintable(what + QStringLiteral(": no refusal")));
            } catch (const CommandError& error) {
                QVERIFY2(error.message().contains(reason),
                         qPrintable(what + QStringLiteral(": ") + error.message()));
            } catch (const std::exception& unexpected) {
                QFAIL(unexpected.what());
            }
            // Checked after each command rather than once at the end, so a project left behind is
            // blamed on the command that made it.
            QCOMPARE(names(db), before);
        } else {
            // All four run on the same store with the same name, so in the accepted rows several
            // projects come to share it: a name already in use is no ground for refusal.
            const ProjectId id = run();
            QCOMPARE(projectName(db, id), taken);
        }
    }
}

void TestProjects::namesFromFilesAreShortened_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("fitted");
    const QString face = QString::fromUcs4(U"\U0001F600");
    const QString a99 = QString(99, QLatin1Char('a'));
    QTest::newRow("short") << QStringLiteral(" 路网 ") << QString() << QStringLiteral("路网");
    QTest::newRow("long") << QString(250, QLatin1Char('a')) << QString()
                          << QString(ProjectNameLength, QLatin1Char('a'));
    // The suffix is three characters long, so 97 of the name's 100 remain and the whole is 100
    // again. The suffix itself is never cut here.
    QTest::newRow("room for the suffix")
        << QString(ProjectNameLength, QLatin1Char('a')) << QStringLiteral(" 副本")
        << QString(ProjectNameLength - 3, QLatin1Char('a')) + QStringLiteral(" 副本");
    QTest::newRow("short with the suffix")
        << QStringLiteral("运河") << QStringLiteral(" 副本") << QStringLiteral("运河 副本");
    // 99 letters and two pairs make 101 characters, so one pair goes. The result is 100 characters
    // but 101 units; a cut at 100 units would split the pair that stays.
    QTest::newRow("a pair kept whole at the end") << a99 + face + face << QString() << a99 + face;
    // The first 100 characters end in the space, which is dropped as well, leaving 99. A name with
    // a space at its end would not come back unchanged from the check that trims it.
    QTest::newRow("no space left at the cut") << a99 + QStringLiteral(" bcd") << QString() << a99;
}

// A name that comes from a file (or a copy's name from its original) is shortened, never refused,
// and what comes out is a name every command takes.
void TestProjects::namesFromFilesAreShortened() {
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, fitted);
    const QString made = fittedProjectName(name, suffix);
    QCOMPARE(made, fitted);
    // The check must return the very same text: not only accept it, but find nothing left to trim.
    QCOMPARE(checkedProjectName(made), made);
}

// Making and copying insert edges while deleting removes them, so each command is paired with the
// statement it cannot do without.
void TestProjects::failureMidwayLeavesNothing_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("event"); // the edge statement refused
    QTest::newRow("copy") << QStringLiteral("copy") << QStringLiteral("INSERT");
    QTest::newRow("make from rows") << QStringLiteral("make") << QStringLiteral("INSERT");
    QTest::newRow("delete") << QStringLiteral("delete") << QStringLiteral("DELETE");
}

// The store refuses the command's edge statement, after its other statements ran: the projects
// and their rows are as they were before it.
void TestProjects::failureMidwayLeavesNothing() {
    QFETCH(QString, command);
    QFETCH(QString, event);
    TempWorkDir dir;
    Database db;
    db.open();
    // Made before the refusal is set up, since storing its own two edges would be refused
    // otherwise.
    const ProjectId existing =
        *createProjectFrom(db, QStringLiteral("有"), triangle(QStringLiteral("e"), 10));
    const QStringList before = names(db);
    refuseInStore(db, QStringLiteral("edges"), event, QStringLiteral("disk gone"));

    // The lambda is called on the spot, which lets the choice of command stand as the single
    // expression the macro expects.
    QVERIFY_THROWS_EXCEPTION(StoreError, [&] {
        if (command == QLatin1String("copy"))
            copyProject(db, existing, QStringLiteral("副本"));
        else if (command == QLatin1String("make"))
            createProjectFrom(db, QStringLiteral("新"), triangle(QStringLiteral("n")));
        else
            deleteProject(db, existing);
    }());

    QCOMPARE(names(db), before);
    QCOMPARE(rowsOf(db, QStringLiteral("points"), existing.value()), 3);
    QCOMPARE(rowsOf(db, QStringLiteral("edges"), existing.value()), 2);
    QCOMPARE(lengthFactorOf(db, existing), 10);
    // The number the new project would have taken. Neither its points nor a factor may be left
    // there: a copy would have brought the 10 of its original, and 1 is what is read when none is
    // stored.
    QCOMPARE(rowsOf(db, QStringLiteral("points"), existing.value() + 1), 0);
    QCOMPARE(lengthFactorOf(db, ProjectId(existing.value() + 1)), 1);
}

// Three commands that write to one project while others have bends stored: replacing its rows,
// clearing them, and adding a project.
void TestProjects::bendsOfOtherProjectsStay_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("user project replaced") << QStringLiteral("replace");
    QTest::newRow("user project cleared, as before generating") << QStringLiteral("clear");
    QTest::newRow("another project made") << QStringLiteral("make");
}

// A command on one project takes away that project's bends only: a road network kept as a project
// of its own still follows its roads.
void TestProjects::bendsOfOtherProjectsStay() {
    QFETCH(QString, command);
    TempWorkDir dir;
    Database db;
    db.open();
    // Two bends on the first edge and one on the second, some with negative coordinates.
    const auto bent = [](const QString& prefix) {
        ProjectRows rows = triangle(prefix);
        rows.edges[0].bends = {{20, -5}, {30, 5}};
        rows.edges[1].bends = {{-3, 12}};
        return rows;
    };
    // One entry for each edge, in the order read; an edge without bends gives an empty one, so the
    // size is the number of edges.
    const auto bendsOf = [&db](ProjectId dprid) {
        QList<std::vector<QPoint>> all;
        for (const EdgeRow& edge : readProject(db, dprid).edges)
            all << edge.bends;
        return all;
    };
    const ProjectId roads =
        *createProjectFrom(db, QStringLiteral("路网"), bent(QStringLiteral("r")));
    // The user project gets the same bends as the roads. Only the project's number tells them
    // apart, so a command that removed bends without regard to it would take both.
    QVERIFY(replaceProject(db, ProjectId::User, bent(QStringLiteral("u"))));
    const QList<std::vector<QPoint>> kept = bendsOf(roads);
    // Makes sure there is something to lose. If the bends had not been stored at all, comparing
    // before and after would pass with both empty.
    QCOMPARE(kept.size(), 2);
    QVERIFY(!kept[0].empty());

    if (command == QStringLiteral("replace")) {
        QVERIFY(replaceProject(db, ProjectId::User, triangle(QStringLiteral("v"))));
        QCOMPARE(bendsOf(ProjectId::User), (QList<std::vector<QPoint>>{{}, {}}));
    } else if (command == QStringLiteral("clear")) {
        clearProject(db, ProjectId::User);
        QVERIFY(!userProjectHasEdges(db));
    } else {
        const ProjectId made =
            *createProjectFrom(db, QStringLiteral("新"), triangle(QStringLiteral("n")));
        QCOMPARE(bendsOf(made), (QList<std::vector<QPoint>>{{}, {}}));
        // Making a third project leaves the user project's bends alone too; both projects were
        // built by `bent`, so their lists are equal.
        QCOMPARE(bendsOf(ProjectId::User), bendsOf(roads));
    }
    QCOMPARE(bendsOf(roads), kept);
}

// Each project starts with three whole texts: the name of P1, its note, and the note of the first
// edge. A text is dropped when a short value takes its place, which leaves 2, and all go when the
// rows go, which leaves 0.
void TestProjects::wholeTextsFollowTheirRows_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("nameWhole"); // the name of P1 still reads whole afterwards
    QTest::addColumn<int>("kept");       // whole texts of the project afterwards
    QTest::newRow("stored") << QStringLiteral("none") << true << 3;
    QTest::newRow("copied") << QStringLiteral("copy") << true << 3;
    QTest::newRow("project deleted") << QStringLiteral("delete") << false << 0;
    QTest::newRow("project cleared") << QStringLiteral("clear") << false << 0;
    QTest::newRow("grid shortens the name") << QStringLiteral("grid") << false << 2;
    QTest::newRow("grid edits the note only") << QStringLiteral("grid memo") << true << 2;
    QTest::newRow("dialog gives the column back") << QStringLiteral("dialog same") << true << 3;
    QTest::newRow("dialog gives a new long name") << QStringLiteral("dialog long") << true << 3;
    QTest::newRow("point deleted with its edge, taken back")
        << QStringLiteral("point") << true << 3;
}

// A name longer than its column is cut there and kept whole beside the row; whatever changes the
// row or its project takes the whole text along, so that it never contradicts the column.
void TestProjects::wholeTextsFollowTheirRows() {
    QFETCH(QString, command);
    QFETCH(bool, nameWhole);
    QFETCH(int, kept);
    TempWorkDir dir;
    Database db;
    db.open();
    const QString street = QStringLiteral("Kapuzinerstraße - via Cappuccini/Hans Weber Tyrol "
                                          "Straße - via Hans Weber Tirolo");
    const QString note = QStringLiteral("Ö").repeated(60);
    // The cut at 50 and the search further down depend on this text being 80 characters long, so a
    // changed literal fails here first.
    QCOMPARE(street.size(), 80);
    ProjectRows rows = triangle(QStringLiteral("w"));
    rows.points[0].name = street;
    rows.points[0].memo = note;
    rows.edges[0].memo = street;
    ProjectId project = *createProjectFrom(db, QStringLiteral("长名"), rows);
    QCOMPARE(rowsOf(db, QStringLiteral("wholetexts"), project.value()), 3);
    DataSet column(db);
    column.open(QStringLiteral("select Pname from points where dprid=? and Pcode='P1'"),
                {project.value()});
    QCOMPARE(column.text(QStringLiteral("Pname")), street.left(50));
    column.close();

    // The name expected when it is kept whole; only the dialog's new name changes it.
    QString renamed = street;
    if (command == QStringLiteral("copy")) {
        // From here on the checks look at the copy, which must have whole texts of its own.
        project = copyProject(db, project, QStringLiteral("长名 副本"));
    } else if (command == QStringLiteral("delete")) {
        deleteProject(db, project);
    } else if (command == QStringLiteral("clear")) {
        clearProject(db, project);
    } else if (command.startsWith(QStringLiteral("grid"))) {
        // A grid edit names its row by id, so the id is looked up by the point's code first.
        const qint64 id = findPoint(db, project, QStringLiteral("P1"))->id;
        const bool name = command == QStringLiteral("grid");
        // The new value is 15 characters and fits its column. The whole text beside it must go, or
        // the point would go on reading as the old long one.
        updateRow(db, GraphTable::Points, id,
                  {name ? QStringLiteral("Pname") : QStringLiteral("memo")},
                  {QStringLiteral("Kapuzinerstraße")});
    } else if (command == QStringLiteral("dialog same")) {
        // Hands back the 50 characters the column holds. That counts as no change of the name, so
        // the whole 80 must survive instead of being replaced by their own beginning.
        editPoint(db, project, QStringLiteral("P1"), street.left(50), note);
    } else if (command == QStringLiteral("dialog long")) {
        // 84 characters, longer than the column again: the new whole text takes the place of the
        // old, so the count stays 3.
        renamed = street + QStringLiteral(" Süd");
        editPoint(db, project, QStringLiteral("P1"), renamed, note);
    } else if (command == QStringLiteral("point")) {
        const GraphChange deleted = deletePoint(db, project, QStringLiteral("P1"));
        QVERIFY(!findPoint(db, project, QStringLiteral("P1")));
        // Called with false, this takes the deletion back: the point, its edge and the whole texts
        // of both must return.
        applyGraphChange(db, deleted, false);
    }

    QCOMPARE(rowsOf(db, QStringLiteral("wholetexts"), project.value()), kept);
    // Nothing of a deleted project is left to read; that its whole texts are gone was just
    // checked.
    if (command == QStringLiteral("delete"))
        return;
    const ProjectRows read = readProject(db, project);
    if (command == QStringLiteral("clear")) {
        QVERIFY(read.points.empty());
        return;
    }
    const std::optional<StoredPoint> point = findPoint(db, project, QStringLiteral("P1"));
    QVERIFY(point);
    // Only the grid's edit of the name leads to the short one here, since the rows for a deleted
    // or cleared project have returned by now.
    const QString name = nameWhole ? renamed : QStringLiteral("Kapuzinerstraße");
    QCOMPARE(read.points[0].name, name);
    QCOMPARE(point->name, name);
    QCOMPARE(read.edges[0].memo, street);
    // In that row the note itself was replaced, so it no longer equals the long one.
    if (command != QStringLiteral("grid memo"))
        QCOMPARE(read.points[0].memo, note);
    // The first 50 characters end with "Hans Weber Tyrol ", and "Hans Weber Tirolo" comes only
    // after them. A search of the column alone would find nothing; the words are given in small
    // letters, so case must not matter either.
    if (nameWhole) {
        // The end of the name is found, and the point is listed by its whole name.
        const std::vector<PointMatch> found =
            findPointsMatching(db, project, QStringLiteral("hans weber tirolo"));
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0].name, name);
    }
}

// Runs the tests under a QCoreApplication, without a GUI; QPoint, used for the bends, belongs to
// Qt Core.
QTEST_GUILESS_MAIN(TestProjects)
#include "tst_projects.moc"
