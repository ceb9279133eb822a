/*
 * Stores the bend points of edges as text in the table edgebends, at most one row per edge, and
 * reads them back. bendsText() and bendsFromText() are the two sides of the format and must change
 * together, since stored rows and the drawing's reads rely on it.
 */
#include "edgebends.h"

#include "database.h"
#include "dataset.h"

#include <QSqlQuery>

// The points (10,20) and (30,-5) become "10,20 30,-5"; no points give an empty text. The 12
// characters reserved per bend are only an estimate, and the text grows when they fall short.
QString bendsText(const std::vector<QPoint>& bends) {
    QString text;
    text.reserve(static_cast<qsizetype>(bends.size()) * 12);
    for (const QPoint& bend : bends) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += QString::number(bend.x());
        text += QLatin1Char(',');
        text += QString::number(bend.y());
    }
    return text;
}

// A part that is not two whole numbers is skipped and the rest kept: "10,20 x 1,2,3 30,40" gives
// (10,20) and (30,40), as the y of the third part would be "2,3".
std::vector<QPoint> bendsFromText(const QString& text) {
    std::vector<QPoint> bends;
    for (const QStringView pair : QStringView(text).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype comma = pair.indexOf(QLatin1Char(','));
        if (comma < 0)
            continue;
        bool xOk = false;
        bool yOk = false;
        const int x = pair.left(comma).toInt(&xOk);
        const int y = pair.mid(comma + 1).toInt(&yOk);
        if (xOk && yOk)
            bends.emplace_back(x, y);
    }
    return bends;
}

void clearEdgeBends(Database& db, ProjectId dprid) {
    db.exec(QStringLiteral("delete from edgebends where dprid=?"), {dprid.value()});
}

// The copy's edges must already exist. With ids 4, 7, 9 in one project and 20, 21, 25 in the
// other, the bends of 7 go to 21, both being second. An edge without bends gets no row.
void copyEdgeBends(Database& db, ProjectId from, ProjectId to) {
    // The copy's edges were made in the order of their originals' ids, so the n-th edge of one
    // project by id is the copy of the n-th of the other.
    db.exec(QStringLiteral("insert into edgebends (edgeid, dprid, bends)"
                           " select c.id, ?, b.bends"
                           " from (select id, row_number() over (order by id) as n"
                           "       from edges where dprid=?) as o"
                           " join (select id, row_number() over (order by id) as n"
                           "       from edges where dprid=?) as c on c.n=o.n"
                           " join edgebends as b on b.edgeid=o.id"),
            {to.value(), from.value(), to.value()});
}

EdgeBendsWriter::EdgeBendsWriter(Database& db, ProjectId dprid) : m_db(db), m_dprid(dprid) {}

void EdgeBendsWriter::write(qint64 edgeId, const std::vector<QPoint>& bends) {
    if (bends.empty())
        return;
    // The conflict clause needs edgeid to be unique; it makes a second write for the same edge
    // replace the first.
    m_db.exec(QStringLiteral("insert into edgebends (edgeid, dprid, bends) values (?, ?, ?)"
                             " on conflict (edgeid) do update set dprid=excluded.dprid,"
                             " bends=excluded.bends"),
              {edgeId, m_dprid.value(), bendsText(bends)});
}

std::vector<QPoint> edgeBendsOf(Database& db, qint64 edgeId) {
    DataSet query(db);
    query.open(QStringLiteral("select bends from edgebends where edgeid=?"), {edgeId});
    return query.eof() ? std::vector<QPoint>() : bendsFromText(query.text(QStringLiteral("bends")));
}
