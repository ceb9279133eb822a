#include "generation.h"

#include "database.h"
#include "dataset.h"
#include "edgebends.h"
#include "projectplaces.h"
#include "projectrows.h"
#include "projectunits.h"
#include "wholetexts.h"

#include <QString>
#include <QVariant>
#include <algorithm>
#include <vector>

namespace {

constexpr int UserProject = ProjectId::User.value();

bool hasRows(Database& db, const QString& sql) {
    DataSet query(db);
    query.open(sql, {UserProject});
    return query.recordCount() != 0;
}

// Reports progress every ProgressStep rows and at the end; false when the user cancelled.
bool report(const CountedProgress& progress, qint64 done, qint64 total) {
    if (!progress || (done % ProgressStep != 0 && done != total))
        return true;
    return progress(done, total);
}

struct Point {
    qint64 id = 0;
    QString code;
    QString name;
};

} // namespace

bool userProjectHasPoints(Database& db) {
    return hasRows(db, QStringLiteral("select id from points where dprid=? limit 1"));
}

bool userProjectHasEdges(Database& db) {
    return hasRows(db, QStringLiteral("select id from edges where dprid=? limit 1"));
}

bool generatePoints(Database& db, int count, const CountedProgress& progress) {
    Transaction transaction(db);
    DataSet insert(db);
    const QString sql = QStringLiteral("insert into points (dprid, Pcode, Pname) values (?, ?, ?)");
    for (int k = 1; k <= count; ++k) {
        const QString code = pointCode(k);
        insert.execute(sql, {UserProject, code, code});
        if (!report(progress, k, count))
            return false;
    }
    transaction.commit();
    return true;
}

bool generateCandidateEdges(Database& db, const CountedProgress& progress) {
    Transaction transaction(db);

    // The point list is read once; pairs are taken in the order of the two walks by id.
    std::vector<Point> points;
    {
        DataSet walk(db);
        walk.open(QStringLiteral("select id, Pcode, Pname from points where dprid=? order by id"),
                  {UserProject});
        points.reserve(static_cast<size_t>(walk.recordCount()));
        for (walk.first(); !walk.eof(); walk.next())
            points.push_back({walk.integer64(QStringLiteral("id")),
                              walk.text(QStringLiteral("Pcode")),
                              walk.text(QStringLiteral("Pname"))});
    }

    // The inner points of one outer point are stored by one statement per run of ids, each run
    // ending where a progress report is due: the rows go straight from table to table instead of
    // through a bound statement each. The inner point's code and name are taken as stored; the
    // edge's code is made in the statement by the rule of edgeCode.
    const qint64 n = static_cast<qint64>(points.size());
    const qint64 total = n * (n - 1) / 2;
    qint64 done = 0;
    DataSet insert(db);
    const QString sql = QStringLiteral(
        "insert into edges (dprid, Ecode, Pcode1, Pcode2, Pname1, Pname2, Relation)"
        " select ?, coalesce(?, '') || coalesce(Pcode, ''), ?, Pcode, ?, Pname, ? from points"
        " where dprid=? and id>? and id<=? order by id");
    for (qint64 outer = 0; outer < n; ++outer) {
        const Point& a = points[static_cast<size_t>(outer)];
        for (qint64 first = outer + 1; first < n;) {
            const qint64 count = std::min(n - first, ProgressStep - done % ProgressStep);
            const qint64 last = first + count - 1;
            insert.execute(sql, {UserProject, a.code, a.code, a.name, false, UserProject,
                                 points[static_cast<size_t>(first - 1)].id,
                                 points[static_cast<size_t>(last)].id});
            done += count;
            first = last + 1;
            if (!report(progress, done, total))
                return false;
        }
    }
    transaction.commit();
    return true;
}

void clearProject(Database& db, ProjectId dprid) {
    // Points and edges go together: a failure half-way must not leave edges without points.
    Transaction transaction(db);
    db.exec(QStringLiteral("delete from points where dprid=?"), {dprid.value()});
    db.exec(QStringLiteral("delete from edges where dprid=?"), {dprid.value()});
    clearEdgeBends(db, dprid);
    clearWholeTexts(db, dprid);
    setLengthFactor(db, dprid, 1);
    setPlace(db, dprid, QString());
    transaction.commit();
}
