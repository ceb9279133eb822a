#include "wavesearch.h"

#include "commandtransaction.h"
#include "connectivity.h"
#include "database.h"
#include "lengthcalc.h"
#include "searchrules.h"
#include "storeerror.h"

#include <QSqlQuery>

namespace {

// The frontier's nearest arrivals: the edges whose arrival is the smallest, in the store's order.
// Both halves are look-ups in the frontier's index.
const QString Arrivals = QStringLiteral(
    "select id, ecode, pcode1, pcode2, lengthDy from edges"
    " where dprid=? and Relation=TRUE and status=1 and lengthDy="
    "(select min(lengthDy) from edges where dprid=? and Relation=TRUE and status=1) order by id");

// An unreached point becomes reached; the count of rows changed tells whether it was unreached.
const QString Reach =
    QStringLiteral("update points set status=2 where dprid=? and pcode=? and status=0");

const QString AddRoute = QStringLiteral("insert into path (pcode,subpcode,ecode)  values (?,?,?)");

// Each connected edge at the point counts one more reached end: 0 joins the frontier, its
// arrival the clock plus its length; 1 leaves it with what remained. The edges whose first end is
// the point, then those whose second end only is the point, each by its own index; an edge from
// the point to itself counts once.
const QString IncidentFirst =
    QStringLiteral("update edges set status=status+1,"
                   " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
                   " where dprid=? and Relation=TRUE and pcode1=? and status in (0,1)");
const QString IncidentSecond = QStringLiteral(
    "update edges set status=status+1,"
    " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
    " where dprid=? and Relation=TRUE and pcode2=? and pcode1 is not ? and status in (0,1)");

// An arrival that leads nowhere leaves the frontier.
const QString Leave =
    QStringLiteral("update edges set status=2, lengthDy=lengthDy-? where id=? and status=1");

// The end point's route: the edge that reached it, then the rows of the points before, followed
// back to the start point (which has none), written in route order.
const QString EndRoute =
    QStringLiteral("with recursive back(subpcode, ecode, depth) as ("
                   " select ?, ?, 0"
                   " union all select p.subpcode, p.ecode, b.depth+1 from path as p join back as b"
                   " on p.pcode=b.subpcode where b.depth<(select count(*) from path))"
                   " insert into path (pcode,subpcode,ecode) select ?, subpcode, ecode from back"
                   " order by depth desc");

} // namespace

WaveSearch::WaveSearch(Database& db, const QString& dprid)
    : SearchEnds(db, dprid), m_project(dprid.toInt()), m_general(db), m_fill(db), m_walk(db),
      m_arrived(db) {}

bool WaveSearch::checkConnected() {
    CommandTransaction transaction(m_db);
    const bool connected =
        CheckConnected(m_db, m_fill, m_walk, m_dprid, m_beginCode, m_endCode, m_progress);
    m_fill.execute(QStringLiteral("delete from islink "));
    transaction.commit();
    return connected;
}

void WaveSearch::reset(bool handEntered) {
    refuseMissingEnds(m_db, m_dprid, m_beginCode, m_endCode);
    // Every row of both projects ends with the values below; rows that already hold them are not
    // rewritten, which spares a large project's unconnected edges a write on every search.
    m_general.execute(QStringLiteral("update edges set status=0 where status is distinct from 0"));
    m_general.execute(QStringLiteral("update points set status=0 where status is distinct from 0"));
    if (handEntered) {
        m_lengthColumn = QStringLiteral("length");
    } else {
        m_lengthColumn = QStringLiteral("lengthCal");
        UpdateLengthCal(m_walk, m_fill, m_dprid);
    }
    refuseLengthsNotInt32(m_db, m_dprid, m_lengthColumn);
    // The column name comes from the fixed pair above, never from input.
    m_general.execute(
        QStringLiteral("update edges set lengthDy=%1 where lengthDy is distinct from %1")
            .arg(m_lengthColumn));
    m_general.execute(QStringLiteral("delete from path "));
    m_iterations = 0;
    m_reached = 0;
    m_clock = 0;
    m_settled = false;
    m_step = Step::Running;
    m_lastEdge.clear();
    m_lastPrevious.clear();
}

bool WaveSearch::reach(const QString& code) {
    QSqlQuery& query = m_reach.run(m_db, Reach, {m_project, code});
    const bool reached = query.numRowsAffected() > 0;
    query.finish();
    if (reached)
        ++m_reached;
    return reached;
}

void WaveSearch::updateIncidentEdges(const QString& code) {
    m_incidentFirst.run(m_db, IncidentFirst, {m_clock, m_clock, m_project, code}).finish();
    m_incidentSecond.run(m_db, IncidentSecond, {m_clock, m_clock, m_project, code, code}).finish();
}

void WaveSearch::start() {
    m_clock = 0;
    m_settled = false;
    if (m_beginCode == m_endCode) {
        // The route from a point to itself has no edges.
        m_step = Step::Arrived;
        return;
    }
    reach(m_beginCode);
    updateIncidentEdges(m_beginCode);
}

void WaveSearch::reportProgress() {
    if (m_progress && !m_progress->reached(SearchProgress::Phase::Wave, m_reached))
        throw SearchCancelled(SearchProgress::Phase::Wave);
}

WaveSearch::Step WaveSearch::processNextWave() {
    if (m_step != Step::Running)
        return m_step;
    ++m_iterations;

    m_arrived.open(Arrivals, {m_project, m_project});
    if (m_arrived.recordCount() == 0)
        return m_step = Step::Stuck; // no frontier edge has a length
    m_arrived.first();
    m_clock = m_arrived.integer64(QStringLiteral("lengthDy"));

    // The stop test looks at every arrival: the first that touches the end point (whose other end
    // the wave has reached before) ends the iterations.
    for (m_arrived.first(); !m_arrived.eof(); m_arrived.next()) {
        const QString pcode1 = m_arrived.text(QStringLiteral("pcode1"));
        const QString pcode2 = m_arrived.text(QStringLiteral("pcode2"));
        if (pcode1 == m_endCode || pcode2 == m_endCode) {
            m_lastEdge = m_arrived.text(QStringLiteral("ecode"));
            m_lastPrevious = pcode1 != m_endCode ? pcode1 : pcode2;
            return m_step = Step::Arrived;
        }
    }

    for (m_arrived.first(); !m_arrived.eof(); m_arrived.next()) {
        const QString ecode = m_arrived.text(QStringLiteral("ecode"));
        const QString pcode1 = m_arrived.text(QStringLiteral("pcode1"));
        const QString pcode2 = m_arrived.text(QStringLiteral("pcode2"));

        // The far end is the end not yet reached; an earlier arrival of this iteration may have
        // reached it, and then this edge has already left the frontier.
        QString reached;
        QString previous;
        if (reach(pcode1)) {
            reached = pcode1;
            previous = pcode2;
        } else if (reach(pcode2)) {
            reached = pcode2;
            previous = pcode1;
        } else {
            // Neither end is an unreached point of the project: an edge from a point to itself,
            // or one naming a point the project lacks. It leads nowhere and leaves the frontier.
            m_leave.run(m_db, Leave, {m_clock, m_arrived.value(QStringLiteral("id"))}).finish();
            continue;
        }
        m_addRoute.run(m_db, AddRoute, {reached, previous, ecode}).finish();
        updateIncidentEdges(reached);
    }
    reportProgress();
    return m_step;
}

void WaveSearch::settleFrontier() {
    if (m_settled)
        return;
    m_settled = true;
    m_general.execute(QStringLiteral("update edges set lengthDy=lengthDy-? where dprid=?"
                                     " and Relation=TRUE and status=1"),
                      {m_clock, m_project});
}

void WaveSearch::finish() {
    if (m_step != Step::Arrived)
        throw CommandError(QStringLiteral("最短路还没有到达终点。"));
    if (!m_lastEdge.isEmpty())
        m_general.execute(EndRoute, {m_lastPrevious, m_lastEdge, m_endCode});
    m_addRoute.run(m_db, AddRoute, {m_endCode, m_endCode, m_endCode + m_endCode}).finish();
}

WaveSearch::Step WaveSearch::run() {
    try {
        start();
        while (m_step == Step::Running)
            processNextWave();
    } catch (const std::exception&) {
        // What remains of the frontier is written however the wave ends; the first error is the
        // one that tells the user why it ended.
        try {
            settleFrontier();
        } catch (const std::exception&) {
        }
        throw;
    }
    settleFrontier();
    if (m_step == Step::Arrived)
        finish();
    return m_step;
}

std::optional<RouteReport> WaveSearch::findRoute(bool handEntered) {
    CommandTransaction transaction(m_db);
    reset(handEntered);
    std::optional<RouteReport> report;
    if (run() == Step::Arrived)
        report = ReadRoute(m_general, m_dprid, m_endCode, m_lengthColumn);
    transaction.commit();
    return report;
}
