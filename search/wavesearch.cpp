#include "wavesearch.h"

#include "connectivity.h"
#include "database.h"
#include "lengthcalc.h"
#include "storeerror.h"

namespace {

const QString CopyRoute =
    QStringLiteral("insert into path (pcode,subpcode,ecode)  select ?,subpcode,ecode  from path"
                   " where pcode=? order by id");
const QString AddRoute = QStringLiteral("insert into path (pcode,subpcode,ecode)  values (?,?,?)");

} // namespace

WaveSearch::WaveSearch(Database& db, const QString& dprid)
    : m_db(db), m_project(dprid.toInt()), m_dprid(dprid), m_general(db), m_fill(db), m_walk(db),
      m_minimum(db), m_advance(db), m_arrived(db), m_unreached(db), m_reach(db), m_copyRoute(db),
      m_addRoute(db), m_incident(db), m_leave(db) {}

bool WaveSearch::findFlagged(const QString& sql, QString& code) {
    m_general.open(sql, {m_project});
    if (m_general.recordCount() == 0)
        return false;
    m_general.first();
    code = m_general.text(QStringLiteral("pcode"));
    return true;
}

bool WaveSearch::findBegin() {
    return findFlagged(QStringLiteral("select * from points where isbegin=TRUE and dprid= ?"),
                       m_beginCode);
}

bool WaveSearch::findEnd() {
    return findFlagged(QStringLiteral("select * from points where isend=TRUE and dprid= ?"),
                       m_endCode);
}

bool WaveSearch::checkConnected() {
    const bool connected = CheckConnected(m_db, m_fill, m_walk, m_dprid, m_beginCode, m_endCode);
    m_fill.execute(QStringLiteral("delete from islink "));
    return connected;
}

void WaveSearch::reset(bool handEntered) {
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
    // The column name comes from the fixed pair above, never from input.
    m_general.execute(
        QStringLiteral("update edges set lengthDy=%1 where lengthDy is distinct from %1")
            .arg(m_lengthColumn));
    m_general.execute(QStringLiteral("delete from path "));
    m_iterations = 0;
    m_step = Step::Running;
    m_lastEdge.clear();
    m_lastPrevious.clear();
}

void WaveSearch::markReached(const QString& code) {
    m_reach.execute(QStringLiteral("update points set status=2 where dprid=? and pcode=?"),
                    {m_project, code});
}

void WaveSearch::updateIncidentEdges(const QString& code) {
    // Each connected edge at the point counts one more reached end: 0 joins the frontier, 1
    // leaves it. Each end is looked up by its own index.
    m_incident.execute(
        QStringLiteral("update edges set status=status+1 where id in"
                       " (select id from edges where Relation=TRUE and dprid=? and pcode1=?"
                       " union select id from edges where Relation=TRUE and dprid=? and pcode2=?)"
                       " and status in (0,1)"),
        {m_project, code, m_project, code});
}

void WaveSearch::writeRoute(const QString& point, const QString& previous, const QString& ecode) {
    m_copyRoute.execute(CopyRoute, {point, previous});
    m_addRoute.execute(AddRoute, {point, previous, ecode});
}

void WaveSearch::start() {
    if (m_beginCode == m_endCode) {
        // The route from a point to itself has no edges.
        m_step = Step::Arrived;
        return;
    }
    markReached(m_beginCode);
    updateIncidentEdges(m_beginCode);
}

WaveSearch::Step WaveSearch::processNextWave() {
    if (m_step != Step::Running)
        return m_step;
    ++m_iterations;

    m_minimum.open(QStringLiteral("select min(lengthDy) as www from edges where dprid=?"
                                  " and Relation=TRUE and status=1"),
                   {m_project});
    const QVariant minimum = m_minimum.value(QStringLiteral("www"));
    if (minimum.isNull())
        return m_step = Step::Stuck;

    m_advance.execute(QStringLiteral("update edges set lengthDy=lengthDy-? where dprid=?"
                                     " and Relation=TRUE and status=1"),
                      {minimum, m_project});
    m_arrived.open(QStringLiteral("select * from  edges where  lengthDy=0 and dprid=?"
                                  " and Relation=TRUE and status=1"),
                   {m_project});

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

    const QString unreached =
        QStringLiteral("select * from  points where  dprid=?  and status=0 and pcode=?");
    for (m_arrived.first(); !m_arrived.eof(); m_arrived.next()) {
        const QString ecode = m_arrived.text(QStringLiteral("ecode"));
        const QString pcode1 = m_arrived.text(QStringLiteral("pcode1"));
        const QString pcode2 = m_arrived.text(QStringLiteral("pcode2"));

        // The far end is the end not yet reached; an earlier arrival of this iteration may have
        // reached it, and then this edge has already left the frontier.
        QString reached;
        QString previous;
        m_unreached.open(unreached, {m_project, pcode1});
        if (m_unreached.recordCount() > 0) {
            reached = pcode1;
            previous = pcode2;
        } else {
            m_unreached.open(unreached, {m_project, pcode2});
            if (m_unreached.recordCount() > 0) {
                reached = pcode2;
                previous = pcode1;
            }
        }
        if (reached.isEmpty()) {
            // Neither end is an unreached point of the project: an edge from a point to itself,
            // or one naming a point the project lacks. It leads nowhere and leaves the frontier.
            m_leave.execute(QStringLiteral("update edges set status=2 where id=? and status=1"),
                            {m_arrived.value(QStringLiteral("id"))});
            continue;
        }
        markReached(reached);
        writeRoute(reached, previous, ecode);
        updateIncidentEdges(reached);
    }
    return m_step;
}

void WaveSearch::finish() {
    if (m_step != Step::Arrived)
        throw CommandError(QStringLiteral("最短路还没有到达终点。"));
    if (!m_lastEdge.isEmpty())
        writeRoute(m_endCode, m_lastPrevious, m_lastEdge);
    m_addRoute.execute(AddRoute, {m_endCode, m_endCode, m_endCode + m_endCode});
}

WaveSearch::Step WaveSearch::run() {
    start();
    Step step = m_step;
    while (step == Step::Running)
        step = processNextWave();
    if (step == Step::Arrived)
        finish();
    return step;
}
