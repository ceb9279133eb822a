/*
 * Finds points and edges by their codes, edits them, and answers the rows each edit changed so
 * that it can be taken back. Most edits run as a function inside recordedEdit(), which supplies
 * the transaction and the ChangeRecorder; the function looks its rows up, has them watched, and
 * only then writes them by id. An exception on the way leaves before the commit. addPoint() goes
 * through the same steps by itself because it also answers the new code, while moveEndFlag() works
 * in its caller's transaction and with its caller's recorder.
 */
#include "graphedits.h"

#include "coderules.h"
#include "database.h"
#include "dataset.h"
#include "edgebends.h"
#include "enginestatements.h"
#include "lengthcalc.h"
#include "storeerror.h"
#include "textcolumn.h"
#include "wholetexts.h"

#include <algorithm>

namespace {

// Needs the columns `wholename` and `wholememo` beside the point's own; findPoint() joins them in
// under these names. A plain select from points would not do.
StoredPoint pointOf(const DataSet& query) {
    return {query.integer64(QStringLiteral("id")),
            query.text(QStringLiteral("Pcode")),
            wholeOr(query.text(QStringLiteral("Pname")), query.value(QStringLiteral("wholename"))),
            wholeOr(query.text(QStringLiteral("memo")), query.value(QStringLiteral("wholememo"))),
            query.integer(QStringLiteral("Px")),
            query.integer(QStringLiteral("Py")),
            query.boolean(QStringLiteral("isbegin")),
            query.boolean(QStringLiteral("isend"))};
}

// The two lengths are taken with value() and not integer(), so that a missing length is not turned
// into a number here.
StoredEdge edgeOf(const DataSet& query) {
    return {
        query.integer64(QStringLiteral("id")),     query.text(QStringLiteral("Ecode")),
        query.text(QStringLiteral("Pcode1")),      query.text(QStringLiteral("Pcode2")),
        query.boolean(QStringLiteral("Relation")), query.value(QStringLiteral("length")),
        query.value(QStringLiteral("lengthCal")),  query.integer(QStringLiteral("oneway")) != 0};
}

// For use inside an edit: the exception ends the edit before its commit, so a missing code leaves
// nothing half written. existingEdge() does the same for edges.
StoredPoint existingPoint(Database& db, ProjectId project, const QString& code) {
    if (std::optional<StoredPoint> point = findPoint(db, project, code))
        return *point;
    throw CommandError(QStringLiteral("质点“%1”已不存在。").arg(code));
}

StoredEdge existingEdge(Database& db, ProjectId project, const QString& ecode) {
    if (std::optional<StoredEdge> edge = findEdge(db, project, ecode))
        return *edge;
    throw CommandError(QStringLiteral("边“%1”已不存在。").arg(ecode));
}

// The whole texts of the columns an editor grid wrote follow what it wrote: a text that fits its
// column has none any more.
void replaceEditedWholeTexts(Database& db, GraphTable table, qint64 id, const QStringList& fields,
                             const QVariantList& values) {
    // Walks the pairs of field and value, up to the end of the shorter list. Names are compared
    // without case, as SQL does with column names, since the fields arrive as the caller spells
    // them.
    for (qsizetype f = 0; f < fields.size() && f < values.size(); ++f) {
        const bool name = fields.at(f).compare(QLatin1String("Pname"), Qt::CaseInsensitive) == 0;
        const bool memo = fields.at(f).compare(QLatin1String("memo"), Qt::CaseInsensitive) == 0;
        if (!name && !memo)
            continue;
        if (name && table != GraphTable::Points)
            continue;
        // The memo of an edge gives EdgeMemo; for a point, Pname gives PointName and memo gives
        // PointMemo. A name on any other table has been skipped above.
        const WholeColumn column = table == GraphTable::Edges ? WholeColumn::EdgeMemo
                                   : name                     ? WholeColumn::PointName
                                                              : WholeColumn::PointMemo;
        // The project is read from the row itself, because updateRow() is given only an id.
        DataSet row(db);
        row.open(QStringLiteral("select dprid from %1 where id=?")
                     .arg(table == GraphTable::Points ? QStringLiteral("points")
                                                      : QStringLiteral("edges")),
                 {id});
        replaceWholeText(db, ProjectId(row.integer(QStringLiteral("dprid"))), column, id,
                         values.at(f).toString());
    }
}

// Runs `edit` in one transaction, recording the rows it changes; answers them.
template <typename Edit> GraphChange recordedEdit(Database& db, Edit edit) {
    // finish() reads the rows after the edit and still inside the transaction, so both images and
    // the writes between them belong together. If `edit` or finish() throws, the commit is not
    // reached and no change is answered.
    Transaction transaction(db);
    ChangeRecorder recorder(db);
    edit(recorder);
    GraphChange change = recorder.finish();
    transaction.commit();
    return change;
}

int distanceBetween(const StoredPoint& a, const StoredPoint& b) {
    return truncatedDistance(a.x, a.y, b.x, b.y);
}

} // namespace

// A missing point is no error here; the caller decides. existingPoint() throws, while movePoint()
// goes on with a default StoredPoint.
std::optional<StoredPoint> findPoint(Database& db, ProjectId project, const QString& code) {
    DataSet query(db);
    query.open(
        QStringLiteral("select p.*, wn.text as wholename, wm.text as wholememo"
                       " from points as p") +
            wholeTextJoin(WholeColumn::PointName, QStringLiteral("p"), QStringLiteral("wn")) +
            wholeTextJoin(WholeColumn::PointMemo, QStringLiteral("p"), QStringLiteral("wm")) +
            QStringLiteral(" where p.dprid=? and p.Pcode=?"),
        {project.value(), code});
    if (query.eof())
        return std::nullopt;
    return pointOf(query);
}

std::optional<StoredEdge> findEdge(Database& db, ProjectId project, const QString& ecode) {
    DataSet query(db);
    query.open(QStringLiteral("select * from edges where dprid=? and Ecode=?"),
               {project.value(), ecode});
    if (query.eof())
        return std::nullopt;
    return edgeOf(query);
}

// Looks for the pair in both orders, since setEdgeDirection() may have swapped the ends. Relation
// is not asked for, so a disconnected edge is found as well, which connectPoints() relies on. Of
// several edges the one with the smallest id is answered.
std::optional<StoredEdge> findEdgeBetween(Database& db, ProjectId project, const QString& a,
                                          const QString& b) {
    DataSet query(db);
    query.open(QStringLiteral("select * from edges where dprid=? and ((Pcode1=? and Pcode2=?)"
                              " or (Pcode1=? and Pcode2=?)) order by id"),
               {project.value(), a, b, b, a});
    if (query.eof())
        return std::nullopt;
    return edgeOf(query);
}

// The union lists a code once even when both selects find it. The codes are complete before the
// function returns, so a caller can update the edges while walking the list. No order is promised.
QStringList connectedEdgesOf(Database& db, ProjectId project, const QString& code) {
    DataSet query(db);
    query.open(QStringLiteral("select Ecode from edges where dprid=? and Relation=TRUE and Pcode1=?"
                              " union select Ecode from edges where dprid=? and Relation=TRUE"
                              " and Pcode2=?"),
               {project.value(), code, project.value(), code});
    QStringList codes;
    for (query.first(); !query.eof(); query.next())
        codes << query.text(QStringLiteral("Ecode"));
    return codes;
}

// Counts on from the largest number in use and fills no gaps: with P1, P2 and P7 the next is P8.
// Codes of another form, such as A9, do not count.
QString nextPointCode(Database& db, ProjectId project) {
    DataSet query(db);
    query.open(db.statements().lastPointNumber, {project.value()});
    return pointCode(query.integer64(QStringLiteral("last")) + 1);
}

// Stores a point named after its code. A project that holds an edge for every pair is kept that
// way by giving the new point an edge to each older one; any other project gets the point alone.
NewPoint addPoint(Database& db, ProjectId project, int x, int y) {
    Transaction transaction(db);
    ChangeRecorder recorder(db);
    DataSet query(db);
    query.open(QStringLiteral("select (select count(*) from points where dprid=?) as points,"
                              " (select count(*) from edges where dprid=?) as edges"),
               {project.value(), project.value()});
    const qint64 points = query.integer64(QStringLiteral("points"));
    // Counted before the insert, and by number only: 4 points with 6 edges give 4*3/2=6, true. The
    // new point then adds 4 edges, and 10=5*4/2 holds again for the next one. A single point
    // without edges also passes, 1*0/2=0.
    const bool everyPair = query.integer64(QStringLiteral("edges")) == points * (points - 1) / 2;

    const QString code = nextPointCode(db, project);
    query.close();
    query.execute(QStringLiteral("insert into points (dprid, Pcode, Pname, Px, Py)"
                                 " values (?, ?, ?, ?, ?)"),
                  {project.value(), code, code, x, y});
    // The id is found through the code just stored; the recorder and the edges' select below need
    // it.
    const qint64 id = existingPoint(db, project, code).id;
    recorder.inserted(GraphTable::Points, id);

    // An empty project passes the count too, 0=0, but has no older point to join.
    if (everyPair && points > 0) {
        // The older point comes first and the new one second, the order by ascending id that
        // generateCandidateEdges() uses. The three bound codes fill the end of Ecode, Pcode2 and
        // Pname2, the last because the point's name is its code. The edges start unconnected, and
        // id<>? keeps the point from being paired with itself.
        query.execute(
            QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Pname1, Pname2,"
                           " Relation) select ?, coalesce(Pcode, '') || ?, Pcode, ?, Pname, ?, ?"
                           " from points where dprid=? and id<>? order by id"),
            {project.value(), code, code, code, false, project.value(), id});
        // The insert gave each of its edges the new code as Pcode2, so their ids are found by it
        // and recorded for the undo.
        query.open(QStringLiteral("select id from edges where dprid=? and Pcode2=? order by id"),
                   {project.value(), code});
        for (query.first(); !query.eof(); query.next())
            recorder.inserted(GraphTable::Edges, query.integer64(QStringLiteral("id")));
    }
    NewPoint result{code, recorder.finish()};
    transaction.commit();
    return result;
}

GraphChange movePoint(Database& db, ProjectId project, const QString& code, int x, int y,
                      LengthMode mode) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        StoredPoint point = existingPoint(db, project, code);
        recorder.watch(GraphTable::Points, point.id);
        db.exec(QStringLiteral("update points set Px=?, Py=? where id=?"), {x, y, point.id});
        // The local copy was read before the update, so it is moved by hand; the distances below
        // must start from the new place.
        point.x = x;
        point.y = y;
        // Only lengthCal of connected edges is renewed; `length` stays as it is. A disconnected
        // edge gets its lengthCal when connectPoints() joins it in this mode.
        if (mode == LengthMode::Computed) {
            for (const QString& ecode : connectedEdgesOf(db, project, code)) {
                const StoredEdge edge = existingEdge(db, project, ecode);
                // The moved point may be either end of the edge, so the far end is whichever code
                // is not its own.
                const QString other = edge.code1 == code ? edge.code2 : edge.code1;
                const std::optional<StoredPoint> far = findPoint(db, project, other);
                const int length = distanceBetween(point, far.value_or(StoredPoint{}));
                recorder.watch(GraphTable::Edges, edge.id);
                db.exec(QStringLiteral("update edges set lengthCal=? where id=?"),
                        {length, edge.id});
            }
        }
    });
}

// Switches on the edge between two points if there is one in either direction, and stores a new
// one otherwise. A length that is not given leaves the column alone, so an edge connected again
// keeps its old length.
GraphChange connectPoints(Database& db, ProjectId project, const QString& a, const QString& b,
                          const std::optional<int>& length, LengthMode mode) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        StoredPoint first = existingPoint(db, project, a);
        StoredPoint second = existingPoint(db, project, b);
        // Compares ids of rows really found, so both codes must exist before a self-connection is
        // refused.
        if (first.id == second.id)
            throw CommandError(QStringLiteral("质点不能与自身相连。"));
        // Puts the smaller id first, so the order of the arguments does not matter: with P2 stored
        // before P5, connecting P5 to P2 makes the same edge as P2 to P5. An edge already stored
        // keeps its own direction.
        if (second.id < first.id)
            std::swap(first, second);

        qint64 id = 0;
        if (const std::optional<StoredEdge> edge = findEdgeBetween(db, project, a, b)) {
            id = edge->id;
            recorder.watch(GraphTable::Edges, id);
            db.exec(QStringLiteral("update edges set Relation=TRUE where id=?"), {id});
        } else {
            DataSet insert(db);
            insert.execute(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Pname1,"
                                          " Pname2, Relation) values (?, ?, ?, ?, ?, ?, TRUE)"),
                           {project.value(), edgeCode(first.code, second.code), first.code,
                            second.code, fitTextColumn(first.name), fitTextColumn(second.name)});
            // Other edges could carry the same pair; the largest id is that of the row just
            // inserted.
            insert.open(QStringLiteral("select max(id) as id from edges where dprid=? and Pcode1=?"
                                       " and Pcode2=?"),
                        {project.value(), first.code, second.code});
            id = insert.integer64(QStringLiteral("id"));
            recorder.inserted(GraphTable::Edges, id);
        }
        if (length)
            db.exec(QStringLiteral("update edges set length=? where id=?"), {*length, id});
        if (mode == LengthMode::Computed)
            db.exec(QStringLiteral("update edges set lengthCal=? where id=?"),
                    {distanceBetween(first, second), id});
    });
}

// Only the flag changes. The row keeps its id and lengths, so connectPoints() later finds it and
// switches the same edge on again.
GraphChange disconnectEdge(Database& db, ProjectId project, const QString& ecode) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        const StoredEdge edge = existingEdge(db, project, ecode);
        recorder.watch(GraphTable::Edges, edge.id);
        db.exec(QStringLiteral("update edges set Relation=FALSE where id=?"), {edge.id});
    });
}

GraphChange setEdgeLength(Database& db, ProjectId project, const QString& ecode, int length) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        const StoredEdge edge = existingEdge(db, project, ecode);
        recorder.watch(GraphTable::Edges, edge.id);
        db.exec(QStringLiteral("update edges set length=? where id=?"), {length, edge.id});
    });
}

// All the edges change in one transaction: one unknown code and none is changed. Reverse turns the
// ends and leaves `oneway` as it is; the other directions set only that flag. An edge listed twice
// for Reverse is turned twice and ends as it began.
GraphChange setEdgeDirection(Database& db, ProjectId project, const QStringList& ecodes,
                             EdgeDirection direction) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        for (const QString& ecode : ecodes) {
            const StoredEdge edge = existingEdge(db, project, ecode);
            recorder.watch(GraphTable::Edges, edge.id);
            if (direction != EdgeDirection::Reverse) {
                db.exec(QStringLiteral("update edges set oneway=? where id=?"),
                        {direction == EdgeDirection::OneWay ? 1 : 0, edge.id});
                continue;
            }
            // SQL takes the right-hand sides from the row as it was, so the swap needs no
            // intermediate value. Ecode is not rebuilt: the edge stays reachable under the code it
            // had, even though its ends now stand the other way round.
            db.exec(QStringLiteral("update edges set Pcode1=Pcode2, Pcode2=Pcode1, Pname1=Pname2,"
                                   " Pname2=Pname1 where id=?"),
                    {edge.id});
            // Bends run from the first point to the second, so they must turn with the ends:
            // (10,0) (20,5) becomes (20,5) (10,0). None or a single one reads the same both ways
            // and needs no write.
            std::vector<QPoint> bends = edgeBendsOf(db, edge.id);
            if (bends.size() > 1) {
                recorder.watch(GraphTable::Bends, edge.id);
                std::reverse(bends.begin(), bends.end());
                EdgeBendsWriter(db, project).write(edge.id, bends);
            }
        }
    });
}

GraphChange setEndFlag(Database& db, ProjectId project, const QString& code, EndFlag flag) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        // Called for its exception alone. moveEndFlag() does not check the code and would take the
        // flag from its holder without giving it to anyone.
        existingPoint(db, project, code);
        moveEndFlag(db, project, code, flag, recorder);
    });
}

// Leaves the flag on the named point alone within the project. Clearing comes before setting, as
// the other way round would wipe the new flag too. Needs a code that exists and an open
// transaction.
void moveEndFlag(Database& db, ProjectId project, const QString& code, EndFlag flag,
                 ChangeRecorder& recorder) {
    const bool begin = flag == EndFlag::Begin;
    // The condition covers what both updates touch: the present holders and the point to come. If
    // that point already held the flag alone, its images are equal and the change comes out empty.
    recorder.watchWhere(GraphTable::Points,
                        begin ? QStringLiteral("dprid=? and (isbegin=TRUE or Pcode=?)")
                              : QStringLiteral("dprid=? and (isend=TRUE or Pcode=?)"),
                        {project.value(), code});
    db.exec(begin ? QStringLiteral("update points set isbegin=FALSE where dprid=? and isbegin=TRUE")
                  : QStringLiteral("update points set isend=FALSE where dprid=? and isend=TRUE"),
            {project.value()});
    db.exec(begin ? QStringLiteral("update points set isbegin=TRUE where dprid=? and Pcode=?")
                  : QStringLiteral("update points set isend=TRUE where dprid=? and Pcode=?"),
            {project.value(), code});
}

// Field names go into the statement as text, so they must be real column names of the table; the
// values are bound in the same order. Pname and memo give "update points set Pname=?, memo=? where
// id=?", with the id appended as the last value.
GraphChange updateRow(Database& db, GraphTable table, qint64 id, const QStringList& fields,
                      const QVariantList& values) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        recorder.watch(table, id);
        QStringList assignments;
        for (const QString& field : fields)
            assignments << field + QStringLiteral("=?");
        const int changed = db.exec(QStringLiteral("update %1 set %2 where id=?")
                                        .arg(table == GraphTable::Points ? QStringLiteral("points")
                                                                         : QStringLiteral("edges"),
                                             assignments.join(QStringLiteral(", "))),
                                    QVariantList(values) << id);
        // No row touched means the id is gone. The exception stops the edit before whole texts are
        // written for a row that does not exist.
        if (changed == 0)
            throw StoreError(
                QStringLiteral("这一行已不在数据库中（可能已被另一个程序删除或清空），"
                               "修改没有保存。请关闭窗口后重新打开，以显示数据库中现有的数据。"));
        replaceEditedWholeTexts(db, table, id, fields, values);
    });
}

GraphChange editPoint(Database& db, ProjectId project, const QString& code, const QString& name,
                      const QString& memo) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        const StoredPoint point = existingPoint(db, project, code);
        recorder.watch(GraphTable::Points, point.id);
        // The columns take the fitted forms; what does not fit is kept apart by the calls below,
        // which compare with `point` as it was read before this update.
        db.exec(QStringLiteral("update points set Pname=?, memo=? where id=?"),
                {fitTextColumn(name), fitTextColumn(memo), point.id});
        // A text given back as the column shows it (a dialog that cuts at 50 characters) keeps
        // its whole text; any other is kept whole only when it does not fit.
        if (name != point.name && name != fitTextColumn(point.name))
            replaceWholeText(db, project, WholeColumn::PointName, point.id, name);
        // The memo passes the same two tests as the name: equal to the old whole memo, or to its
        // fitted form, it leaves the whole text alone.
        if (memo != point.memo && memo != fitTextColumn(point.memo))
            replaceWholeText(db, project, WholeColumn::PointMemo, point.id, memo);
    });
}

// Deletes the point with its edges in either direction, connected or not, since edges name their
// ends by code and would otherwise point to nothing. All rows are watched before the first delete,
// while they can still be read.
GraphChange deletePoint(Database& db, ProjectId project, const QString& code) {
    return recordedEdit(db, [&](ChangeRecorder& recorder) {
        const StoredPoint point = existingPoint(db, project, code);
        recorder.watch(GraphTable::Points, point.id);
        recorder.watchWhere(GraphTable::Edges, QStringLiteral("dprid=? and Pcode1=?"),
                            {project.value(), code});
        // An edge with the point at both ends matches here again; watch() keeps its first image
        // and records it once.
        recorder.watchWhere(GraphTable::Edges, QStringLiteral("dprid=? and Pcode2=?"),
                            {project.value(), code});
        // The whole texts of the point and its edges stay: an undo puts the rows back with their
        // ids, and a text whose row is gone is never read.
        db.exec(QStringLiteral("delete from edges where dprid=? and Pcode1=?"),
                {project.value(), code});
        db.exec(QStringLiteral("delete from edges where dprid=? and Pcode2=?"),
                {project.value(), code});
        db.exec(QStringLiteral("delete from points where id=?"), {point.id});
    });
}
