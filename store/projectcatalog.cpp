/*
 * Creates, fills, copies, renames, lists and deletes the projects of the store. A command checks
 * its name or refuses a built-in project first, then opens a transaction, so a refused request
 * changes nothing. A new project gets its id and catalog row from enterProject before rows are
 * stored under that id. Leaving a command before commit() undoes what it wrote. The two built-in
 * projects take their names from constants here, not from the `projects` table.
 */
#include "projectcatalog.h"

#include "commanderror.h"
#include "database.h"
#include "dataset.h"
#include "edgebends.h"
#include "projectplaces.h"
#include "projectunits.h"
#include "transaction.h"
#include "wholetexts.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

const QString UserProjectName = QStringLiteral("用户项目");
const QString DemonstrationProjectName = QStringLiteral("演示项目");

// `what` is the verb that ends the message. An id that is not built in passes even when no project
// has it, so callers must find that out themselves.
void refuseBuiltIn(ProjectId dprid, const QString& what) {
    if (isBuiltInProject(dprid))
        throw CommandError(
            QStringLiteral("“%1”是程序自带的项目，不能%2。")
                .arg(dprid == ProjectId::User ? UserProjectName : DemonstrationProjectName, what));
}

// Answers 0 when the statement gives no row. The statements passed in use coalesce, since max()
// over an empty table gives a row holding NULL.
qint64 largestOf(Database& db, const QString& sql) {
    QSqlQuery query = db.prepared(sql);
    db.run(query, {});
    return query.next() ? query.value(0).toLongLong() : 0;
}

// The next id that no project and no row uses, 3 at least.
ProjectId nextFreeId(Database& db) {
    // Points and edges are searched as well as the catalog, so that rows stored under an id
    // without a catalog entry do not end up in a new project. With 2 as the largest id in use the
    // answer is 3, with 7 it is 8. If project 7 is deleted while it is the largest, 7 is given out
    // again.
    qint64 largest =
        std::max(largestOf(db, QStringLiteral("select coalesce(max(dprid), 0) from points")),
                 largestOf(db, QStringLiteral("select coalesce(max(dprid), 0) from edges")));
    largest = std::max(
        largest, largestOf(db, QStringLiteral("select coalesce(max(dprid), 0) from projects")));
    return ProjectId(static_cast<int>(std::max<qint64>(largest + 1, 3)));
}

// Enters a new project in the catalog, in the caller's transaction.
ProjectId enterProject(Database& db, const QString& name) {
    const ProjectId id = nextFreeId(db);
    db.exec(QStringLiteral("insert into projects (dprid, name, created) values (?, ?, ?)"),
            {id.value(), name, QDateTime::currentDateTime().toString(Qt::ISODate)});
    return id;
}

} // namespace

QString checkedProjectName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw CommandError(QStringLiteral("项目名称不能为空。"));
    // Counted in code points, not in QChars: a character outside the basic plane takes two QChars
    // but counts once. 100 characters pass, 101 are refused.
    if (const qsizetype length = trimmed.toUcs4().size(); length > ProjectNameLength)
        throw CommandError(
            QStringLiteral("项目名称最长 %1 个字符，这个名称有 %2 个字符。请改短一些。")
                .arg(ProjectNameLength)
                .arg(length));
    return trimmed;
}

QString fittedProjectName(const QString& name, const QString& suffix) {
    const QString trimmed = name.trimmed();
    // A suffix of 3 characters leaves room for 97 of the name. If the suffix takes up the whole
    // limit, the loop does not run and the suffix alone is returned, uncut.
    const qsizetype room = ProjectNameLength - suffix.toUcs4().size();
    qsizetype end = 0;
    for (qsizetype characters = 0; end < trimmed.size() && characters < room; ++characters) {
        // A surrogate pair is stepped over as one character, so the cut cannot leave half of it at
        // the end.
        const bool pair = trimmed.at(end).isHighSurrogate() && end + 1 < trimmed.size() &&
                          trimmed.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    // Trimmed again because the cut may fall just after a space inside the name.
    return trimmed.left(end).trimmed() + suffix;
}

std::vector<ProjectInfo> listProjects(Database& db) {
    std::vector<ProjectInfo> projects{
        {ProjectId::User, UserProjectName, countProject(db, ProjectId::User), {}},
        {ProjectId::Demonstration,
         DemonstrationProjectName,
         countProject(db, ProjectId::Demonstration),
         {}}};
    QSqlQuery query =
        db.prepared(QStringLiteral("select dprid, name, created from projects order by dprid"));
    db.run(query, {});
    while (query.next()) {
        const ProjectId id(query.value(0).toInt());
        // The built-in projects are in the list already, so a catalog row bearing their id must
        // not add them twice.
        if (isBuiltInProject(id))
            continue;
        projects.push_back({id, query.value(1).toString(), {}, query.value(2).toString()});
    }
    // The listing is finished before the counts are taken, so their statements do not run while it
    // is still open.
    query.finish();
    for (ProjectInfo& project : projects)
        if (!isBuiltInProject(project.id))
            project.counts = countProject(db, project.id);
    return projects;
}

QString projectName(Database& db, ProjectId dprid) {
    if (dprid == ProjectId::User)
        return UserProjectName;
    if (dprid == ProjectId::Demonstration)
        return DemonstrationProjectName;
    DataSet query(db);
    query.open(QStringLiteral("select name from projects where dprid=?"), {dprid.value()});
    return query.eof() ? QString() : query.text(QStringLiteral("name"));
}

ProjectId createProject(Database& db, const QString& name) {
    const QString checked = checkedProjectName(name);
    Transaction transaction(db);
    const ProjectId id = enterProject(db, checked);
    transaction.commit();
    return id;
}

std::optional<ProjectId> createProjectFrom(Database& db, const QString& name,
                                           const ProjectRows& rows,
                                           const CountedProgress& progress) {
    const QString checked = checkedProjectName(name);
    Transaction transaction(db);
    const ProjectId id = enterProject(db, checked);
    // The catalog row goes in first because the rows need its id. replaceProject opens a
    // Transaction of its own while this one is still open.
    if (!replaceProject(db, id, rows, progress))
        return std::nullopt; // the transaction's end undoes the catalog's row
    transaction.commit();
    return id;
}

void renameProject(Database& db, ProjectId dprid, const QString& name) {
    refuseBuiltIn(dprid, QStringLiteral("重命名"));
    const QString checked = checkedProjectName(name);
    Transaction transaction(db);
    // The number of updated rows tells whether the project exists, so no separate lookup is
    // needed.
    if (db.exec(QStringLiteral("update projects set name=? where dprid=?"),
                {checked, dprid.value()}) == 0)
        throw CommandError(QStringLiteral("没有编号为 %1 的项目。").arg(dprid.value()));
    transaction.commit();
}

ProjectId copyProject(Database& db, ProjectId from, const QString& name) {
    const QString checked = checkedProjectName(name);
    Transaction transaction(db);
    const ProjectId id = enterProject(db, checked);
    // Points keep their codes, and edges name their points by code, so both copy as they are
    // without any mapping. Ordering by id gives the new rows the same order as the old ones.
    // `from` is not checked for existence here.
    db.exec(QStringLiteral("insert into points (dprid, Pcode, Pname, memo, Px, Py, isbegin, isend,"
                           " status) select ?, Pcode, Pname, memo, Px, Py, isbegin, isend, status"
                           " from points where dprid=? order by id"),
            {id.value(), from.value()});
    // Copies edges of every Relation value, unlike readProject, which reads the connected ones
    // alone.
    db.exec(QStringLiteral("insert into edges (Ecode, Pcode1, Pcode2, Pname1, Pname2, Relation,"
                           " length, memo, dprid, lengthCal, status, lengthDy, oneway)"
                           " select Ecode, Pcode1, Pcode2, Pname1, Pname2, Relation, length, memo,"
                           " ?, lengthCal, status, lengthDy, oneway from edges where dprid=?"
                           " order by id"),
            {id.value(), from.value()});
    // Bends and whole texts hang on row ids, which differ in the copy, so they are copied only
    // after the new points and edges exist.
    copyEdgeBends(db, from, id);
    copyWholeTexts(db, from, id);
    setLengthFactor(db, id, lengthFactorOf(db, from));
    setPlace(db, id, placeOf(db, from));
    transaction.commit();
    return id;
}

ProjectCounts deleteProject(Database& db, ProjectId dprid) {
    refuseBuiltIn(dprid, QStringLiteral("删除"));
    Transaction transaction(db);
    // Counted before the deletes, since afterwards nothing would be left to count. The edge count
    // covers connected edges, while the delete below takes all of the project's edges.
    const ProjectCounts counts = countProject(db, dprid);
    db.exec(QStringLiteral("delete from points where dprid=?"), {dprid.value()});
    db.exec(QStringLiteral("delete from edges where dprid=?"), {dprid.value()});
    clearEdgeBends(db, dprid);
    clearWholeTexts(db, dprid);
    // The factor 1 and the empty place are both kept as no row, so these two calls remove what was
    // stored. Since an id can be given out again, a row left here would pass to the next project
    // that gets it.
    setLengthFactor(db, dprid, 1);
    setPlace(db, dprid, QString());
    db.exec(QStringLiteral("delete from projects where dprid=?"), {dprid.value()});
    transaction.commit();
    return counts;
}
