/*
 * Counts a project's rows, reads a project into memory and writes one back. In memory an edge
 * names its points by index, in the store by code: readProject turns codes into indexes, and
 * replaceOnce turns indexes into freshly numbered codes, ignoring the codes in the rows it is
 * given. A text too long for its column is cut there and kept whole beside it, and reading puts
 * the whole one back. replaceProject runs replaceOnce inside a retry loop.
 */
#include "projectrows.h"

#include "database.h"
#include "edgebends.h"
#include "projectplaces.h"
#include "projectunits.h"
#include "storeerror.h"
#include "textcolumn.h"
#include "wholetexts.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace {

// Rows stored between two calls of the progress callback. For 4500 rows it is called at 2000, 4000
// and 4500.
constexpr qint64 ProgressStep = 2000;
// Runs of the replacement when another program's readers win the log's locks each time.
constexpr int ReplaceAttempts = 5;

// `sql` must hold exactly one placeholder, the project's id.
qint64 countOf(Database& db, const QString& sql, ProjectId dprid) {
    QSqlQuery query = db.prepared(sql);
    db.run(query, {dprid.value()});
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

ProjectCounts countProject(Database& db, ProjectId dprid) {
    return {countOf(db, QStringLiteral("select count(*) from points where dprid=?"), dprid),
            countOf(db,
                    QStringLiteral("select count(*) from edges where dprid=? and Relation=TRUE"),
                    dprid)};
}

qint64 countOneWayEdges(Database& db, ProjectId dprid) {
    return countOf(
        db,
        QStringLiteral("select count(*) from edges where dprid=? and Relation=TRUE and oneway<>0"),
        dprid);
}

ProjectRows readProject(Database& db, ProjectId dprid) {
    ProjectRows rows;
    // Maps a point's code to its index in rows.points, for the edges read afterwards.
    QHash<QString, int> indexOf;
    {
        // The enclosing block ends this query before the edges are read.
        QSqlQuery query = db.prepared(
            QStringLiteral("select p.Pcode, p.Pname, p.memo, p.Px, p.Py, p.isbegin,"
                           " p.isend, wn.text, wm.text from points as p") +
            wholeTextJoin(WholeColumn::PointName, QStringLiteral("p"), QStringLiteral("wn")) +
            wholeTextJoin(WholeColumn::PointMemo, QStringLiteral("p"), QStringLiteral("wm")) +
            QStringLiteral(" where p.dprid=? order by p.id"));
        db.run(query, {dprid.value()});
        while (query.next()) {
            // Columns 7 and 8 are the joined whole texts, which wholeOr weighs against the
            // possibly cut ones of the row itself.
            PointRow point{query.value(0).toString(),
                           wholeOr(query.value(1).toString(), query.value(7)),
                           wholeOr(query.value(2).toString(), query.value(8)),
                           query.value(3).toInt(),
                           query.value(4).toInt(),
                           query.value(5).toBool(),
                           query.value(6).toBool()};
            // Must come before the push_back, while the size is still this point's index. If a
            // code occurs twice, the later point replaces the earlier one in the map, and edges
            // lead to the later one.
            indexOf.insert(point.code, static_cast<int>(rows.points.size()));
            rows.points.push_back(std::move(point));
        }
    }
    // Bends come with their edges.
    QSqlQuery query = db.prepared(
        QStringLiteral("select e.Pcode1, e.Pcode2, e.length, e.lengthCal, e.memo, b.bends, wm.text,"
                       " e.oneway from edges as e left join edgebends as b on b.edgeid=e.id") +
        wholeTextJoin(WholeColumn::EdgeMemo, QStringLiteral("e"), QStringLiteral("wm")) +
        QStringLiteral(" where e.dprid=? and e.Relation=TRUE order by e.id"));
    db.run(query, {dprid.value()});
    while (query.next()) {
        // -1 marks a code that no point read above bears; the edge is then skipped, as it would
        // have no valid index.
        const int a = indexOf.value(query.value(0).toString(), -1);
        const int b = indexOf.value(query.value(1).toString(), -1);
        if (a < 0 || b < 0)
            continue;
        // Keeps NULL apart from 0: toInt() alone would turn a length that is not set into a length
        // of zero.
        const auto number = [&query](int column) {
            const QVariant value = query.value(column);
            return value.isNull() ? QVariant() : QVariant(value.toInt());
        };
        // The ends are passed on in stored order and not sorted. replaceOnce refuses a two-way
        // edge whose first index is the larger, so such a row can be read here but not written
        // back.
        rows.edges.push_back(
            {a, b, number(2), number(3), wholeOr(query.value(4).toString(), query.value(6)),
             bendsFromText(query.value(5).toString()), query.value(7).toInt() != 0});
    }
    rows.lengthFactor = lengthFactorOf(db, dprid);
    rows.placement = placeOf(db, dprid);
    return rows;
}

namespace {

bool replaceOnce(Database& db, ProjectId dprid, const ProjectRows& rows,
                 const CountedProgress& progress) {
    // Every early way out below, a cancel or an exception, leaves this transaction uncommitted, so
    // the deletes that follow are undone along with the inserts.
    Transaction transaction(db);
    db.exec(QStringLiteral("delete from points where dprid=?"), {dprid.value()});
    db.exec(QStringLiteral("delete from edges where dprid=?"), {dprid.value()});
    clearEdgeBends(db, dprid);
    clearWholeTexts(db, dprid);
    setLengthFactor(db, dprid, rows.lengthFactor);
    setPlace(db, dprid, rows.placement);

    const qint64 total = static_cast<qint64>(rows.points.size() + rows.edges.size());
    qint64 done = 0;
    // Counts one stored row and answers whether to go on. Without a callback it answers true each
    // time. The last row reports even off the step, so the callback sees done == total; a project
    // without rows makes no call.
    const auto step = [&]() {
        ++done;
        if (!progress || (done % ProgressStep != 0 && done != total))
            return true;
        return progress(done, total);
    };

    QSqlQuery insertPoint =
        db.prepared(QStringLiteral("insert into points (dprid, Pcode, Pname, memo, Px, Py,"
                                   " isbegin, isend) values (?, ?, ?, ?, ?, ?, ?, ?)"));
    WholeTextsWriter wholeTexts(db, dprid);
    std::vector<QString> codes;
    std::vector<QString> names;
    codes.reserve(rows.points.size());
    names.reserve(rows.points.size());
    for (const PointRow& point : rows.points) {
        // The code is built from the size before the push plus one, so index 0 gets number 1.
        // codes[i] and names[i] thus belong to rows.points[i], which the edges below rely on.
        codes.push_back(pointCode(static_cast<int>(codes.size()) + 1));
        names.push_back(fitTextColumn(point.name));
        // The name is stored in its fitted form, and the edges later copy that same form, so the
        // two agree.
        db.run(insertPoint, {dprid.value(), codes.back(), names.back(), fitTextColumn(point.memo),
                             point.x, point.y, point.isBegin, point.isEnd});
        if (keptWhole(point.name) || keptWhole(point.memo)) {
            // Read straight after the insert, before the writes below add rows of their own.
            const qint64 id = insertPoint.lastInsertId().toLongLong();
            wholeTexts.write(WholeColumn::PointName, id, point.name);
            wholeTexts.write(WholeColumn::PointMemo, id, point.memo);
        }
        if (!step())
            return false;
    }

    QSqlQuery insertEdge = db.prepared(QStringLiteral(
        "insert into edges (dprid, Ecode, Pcode1, Pcode2, Pname1, Pname2,"
        " Relation, length, lengthCal, memo, oneway) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    EdgeBendsWriter bends(db, dprid);
    const int count = static_cast<int>(codes.size());
    // With three points, a two-way edge 0 to 2 is stored, and 2 to 0 is refused unless it is
    // one-way. An edge 1 to 1 or one naming index 3 is refused as well. The message adds 1 because
    // codes count from 1, and the throw undoes the points already stored.
    for (const EdgeRow& edge : rows.edges) {
        // A two-way edge is stored with its smaller point first; a one-way edge from its tail.
        if (std::min(edge.first, edge.second) < 0 || std::max(edge.first, edge.second) >= count ||
            edge.first == edge.second || (!edge.oneway && edge.first > edge.second))
            throw StoreError(QStringLiteral("边的两个质点序号无效：%1、%2。")
                                 .arg(edge.first + 1)
                                 .arg(edge.second + 1));
        const auto a = static_cast<size_t>(edge.first);
        const auto b = static_cast<size_t>(edge.second);
        db.run(insertEdge,
               {dprid.value(), edgeCode(codes[a], codes[b]), codes[a], codes[b], names[a], names[b],
                true, edge.length, edge.lengthCal, fitTextColumn(edge.memo), edge.oneway ? 1 : 0});
        // The row id is asked for only when something must be stored beside the edge; a straight
        // edge with a short note needs nothing more.
        if (!edge.bends.empty() || keptWhole(edge.memo)) {
            const qint64 id = insertEdge.lastInsertId().toLongLong();
            if (!edge.bends.empty())
                bends.write(id, edge.bends);
            wholeTexts.write(WholeColumn::EdgeMemo, id, edge.memo);
        }
        if (!step())
            return false;
    }
    // Both inserts are finished so that neither is still active when the transaction commits.
    insertPoint.finish();
    insertEdge.finish();
    transaction.commit();
    return true;
}

} // namespace

// The replacement's first write to the log may have to take a reader's lock on it again, which
// the engine retries for a while without waiting for other programs; readers coming and going
// may win that race each time, and the engine then gives up (SQLITE_PROTOCOL). Nothing has been
// stored then, so the whole replacement runs again.
bool replaceProject(Database& db, ProjectId dprid, const ProjectRows& rows,
                    const CountedProgress& progress) {
    // Runs at most ReplaceAttempts times. Any other StoreError, or a lost race in the last run,
    // goes on to the caller unchanged. By the time it is caught here, the failed run's transaction
    // has already ended. A new run counts from zero again, so the callback may see `done` fall
    // back.
    for (int attempt = 1;; ++attempt) {
        try {
            return replaceOnce(db, dprid, rows, progress);
        } catch (const StoreError& error) {
            if (!error.lostLockRace() || attempt == ReplaceAttempts)
                throw;
        }
    }
}
