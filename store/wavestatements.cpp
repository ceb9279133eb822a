#include "wavestatements.h"

#include "database.h"
#include "serverroutines.h"
#include "statementprogress.h"
#include "storeerror.h"

#include <QSqlQuery>

namespace {

const QString TouchingPoint = QStringLiteral("select * from islink where pa=?  or pb=?");

// Every point reachable from the first value over the rows, each listed once by the engine's own
// queue (both directions of a row looked up by their indexes), then every row at one of them
// collapsed to the second and third values.
const QString Flood =
    QStringLiteral("with recursive reached(p) as (select ?"
                   " union select pb from islink join reached on pa=p"
                   " union select pa from islink join reached on pb=p)"
                   " update islink set pa=?, pb=? from reached where islink.pa=reached.p or"
                   " islink.pb=reached.p");
// A server allows one reference to the recursive table: both directions in one lateral look-up.
const QString FloodPg =
    QStringLiteral("with recursive reached(p) as (select cast(? as varchar)"
                   " union select n.q from reached cross join lateral"
                   " (select pb as q from islink where pa=reached.p"
                   " union all select pa from islink where pb=reached.p) as n)"
                   " update islink set pa=?, pb=? from reached where islink.pa=reached.p or"
                   " islink.pb=reached.p");

// The frontier's nearest arrivals: the edges whose arrival is the smallest, in the store's order.
// Both halves are look-ups in the frontier's index.
const QString Arrivals = QStringLiteral(
    "select id, ecode, pcode1, pcode2, lengthDy from edges"
    " where dprid=? and Relation=TRUE and status=1 and lengthDy="
    "(select min(lengthDy) from edges where dprid=? and Relation=TRUE and status=1) order by id");

// An unreached point becomes reached; the count of rows changed tells whether it was unreached.
const QString Reach =
    QStringLiteral("update points set status=2 where dprid=? and pcode=? and status=0");

const QString AddPathRow =
    QStringLiteral("insert into path (pcode,subpcode,ecode)  values (?,?,?)");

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
const QString Leave =
    QStringLiteral("update edges set status=2, lengthDy=lengthDy-? where id=? and status=1");

// On a server the frontier's edges and their arrivals are kept in the connection's own table
// `lumbrel_frontier` as well (store/sql/routines_pg.sql tells why): every statement that moves an
// edge on or off the frontier writes it there too, and the arrivals are looked up there. Each
// answers the number of edges it changed.
const QStringList FrontierTablePg = {
    QStringLiteral("create temporary table if not exists lumbrel_frontier"
                   " (id integer primary key, lengthDy bigint)"),
    QStringLiteral("create index if not exists lumbrel_frontier_by_arrival"
                   " on lumbrel_frontier (lengthDy)"),
    QStringLiteral("truncate lumbrel_frontier")};
const QString FrontierMovedPg =
    QStringLiteral(" returning id, status, lengthDy),"
                   " joined as (insert into lumbrel_frontier (id, lengthDy)"
                   " select id, lengthDy from moved where status=1),"
                   " gone as (delete from lumbrel_frontier as f using moved as m"
                   " where f.id=m.id and m.status=2)"
                   " select count(*) from moved");
const QString ArrivalsPg =
    QStringLiteral("select e.id, e.ecode, e.pcode1, e.pcode2, f.lengthDy from lumbrel_frontier as f"
                   " join edges as e on e.id=f.id where e.dprid=? and f.lengthDy="
                   "(select min(lengthDy) from lumbrel_frontier) order by e.id");
const QString IncidentFirstPg =
    QStringLiteral("with moved as (update edges set status=status+1,"
                   " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
                   " where dprid=? and Relation=TRUE and pcode1=? and status in (0,1)") +
    FrontierMovedPg;
const QString IncidentSecondPg =
    QStringLiteral("with moved as (update edges set status=status+1,"
                   " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
                   " where dprid=? and Relation=TRUE and pcode2=? and pcode1 is distinct from ?"
                   " and status in (0,1)") +
    FrontierMovedPg;
const QString LeavePg =
    QStringLiteral("with moved as (update edges set status=2, lengthDy=lengthDy-? where id=?"
                   " and status=1") +
    FrontierMovedPg;

const QString Settle = QStringLiteral("update edges set lengthDy=lengthDy-? where dprid=?"
                                      " and Relation=TRUE and status=1");

// The end point's route: the edge that reached it, then the rows of the points before, followed
// back to the start point (which has none), written in route order. The depth stays below the
// number of `path` rows, so rows that lead round in a circle end the walk too.
const QString EndRoute =
    QStringLiteral("with recursive back(subpcode, ecode, depth) as ("
                   " select ?, ?, 0"
                   " union all select p.subpcode, p.ecode, b.depth+1 from path as p join back as b"
                   " on p.pcode=b.subpcode where b.depth<(select count(*) from path))"
                   " insert into path (pcode,subpcode,ecode) select ?, subpcode, ecode from back"
                   " order by depth desc");
// A server types the first row's values itself.
const QString EndRoutePg =
    QStringLiteral("with recursive back(subpcode, ecode, depth) as ("
                   " select cast(? as varchar), cast(? as varchar), 0"
                   " union all select p.subpcode, p.ecode, b.depth+1 from path as p join back as b"
                   " on p.pcode=b.subpcode where b.depth<(select count(*) from path))"
                   " insert into path (pcode,subpcode,ecode) select ?, subpcode, ecode from back"
                   " order by depth desc");

// The wave's iterations as the server's own function (store/sql/schema_pg.sql).
const QString Iterations = QStringLiteral(
    "select wave_step, wave_clock, wave_iterations, wave_reached, wave_last_edge,"
    " wave_last_previous from lumbrel_wave_steps(cast(? as integer), cast(? as varchar),"
    " cast(? as bigint), cast(? as integer))");

// Rows collapsed where the start point reaches them; see fillIslinkCollapsed().
const QString FillCollapsed = QStringLiteral(
    "with recursive reached(p) as (select ?"
    " union select pcode2 from edges join reached on dprid=? and Relation=TRUE and pcode1=p"
    " union select pcode1 from edges join reached on dprid=? and Relation=TRUE and pcode2=p)"
    " insert into islink (pa,pb) select case when pcode1 in reached then ? else pcode1 end,"
    " case when pcode1 in reached then ? else pcode2 end from edges"
    " where Relation=TRUE and dprid=? order by id");
// A server allows one reference to the recursive table (both directions in one lateral look-up)
// and no table after "in".
const QString FillCollapsedPg = QStringLiteral(
    "with recursive reached(p) as (select cast(? as varchar)"
    " union select n.q from reached cross join lateral"
    " (select pcode2 as q from edges where dprid=? and Relation=TRUE and pcode1=reached.p"
    " union all select pcode1 from edges where dprid=? and Relation=TRUE and pcode2=reached.p)"
    " as n)"
    " insert into islink (pa,pb) select case when pcode1 in (select p from reached) then ?"
    " else pcode1 end, case when pcode1 in (select p from reached) then ? else pcode2 end"
    " from edges where Relation=TRUE and dprid=? order by id");

// The number of edges a statement of the wave changed: a server's statements above answer it as
// their row.
int changedEdges(QSqlQuery& query, bool server) {
    if (!server)
        return query.numRowsAffected();
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

void fillIslinkCollapsed(Database& db, ProjectId dprid, const QString& beginCode,
                         StatementProgress& watch) {
    watch.run(db.spelled(FillCollapsed, FillCollapsedPg),
              {beginCode, dprid.value(), dprid.value(), beginCode, beginCode, dprid.value()});
}

const QString& waveStatementText(WaveStage stage) {
    static const QString incident = IncidentFirst + QStringLiteral(";\n") + IncidentSecond;
    switch (stage) {
    case WaveStage::Arrivals:
        return Arrivals;
    case WaveStage::Reach:
        return Reach;
    case WaveStage::PathRow:
        return AddPathRow;
    case WaveStage::IncidentEdges:
        return incident;
    case WaveStage::Leave:
        break;
    }
    return Leave;
}

bool connectedEdgeAt(Database& db, ProjectId dprid, const QString& pcode) {
    DataSet query(db);
    query.open(QStringLiteral("select exists(select 1 from edges where dprid=? and Relation=TRUE"
                              " and pcode1=?) or exists(select 1 from edges where dprid=? and"
                              " Relation=TRUE and pcode2=?) as touched"),
               {dprid.value(), pcode, dprid.value(), pcode});
    return query.boolean(QStringLiteral("touched"));
}

void clearIslink(DataSet& query) {
    query.execute(QStringLiteral("delete from islink "));
}

bool islinkNames(DataSet& query, const QString& pcode) {
    query.open(TouchingPoint, {pcode, pcode});
    return query.recordCount() > 0;
}

void floodIslink(Database& db, const QString& beginCode, const QString& code,
                 StatementProgress& watch) {
    watch.run(db.spelled(Flood, FloodPg), {code, beginCode, beginCode});
}

WaveStatements::WaveStatements(Database& db, ProjectId dprid)
    : m_db(db), m_project(dprid), m_once(db) {}

bool WaveStatements::runWatched(std::initializer_list<QString> statements,
                                const StillWanted& stillWanted) {
    if (!stillWanted || m_db.dialect() != Database::Dialect::Postgres) {
        for (const QString& sql : statements)
            m_once.execute(sql);
        return true;
    }
    StatementProgress watch(m_db, stillWanted);
    for (const QString& sql : statements)
        if (!watch.run(sql, {}))
            return false;
    return true;
}

void WaveStatements::holdRows() {
    if (m_db.dialect() != Database::Dialect::Postgres)
        return;
    m_once.open(QStringLiteral(
        "select (select count(*) from (select 1 from edges for no key update) as e)"
        " + (select count(*) from (select 1 from points for no key update) as p) as n"));
    m_once.close();
}

bool WaveStatements::resetStatus(const StillWanted& stillWanted) {
    if (m_db.dialect() == Database::Dialect::Postgres) {
        m_edgeStatusPending = true; // written with the lengths, see copyLengths()
        for (const QString& statement : FrontierTablePg)
            m_once.execute(statement);
    } else {
        m_once.execute(QStringLiteral("update edges set status=0 where status is distinct from 0"));
    }
    return runWatched(
        {QStringLiteral("update points set status=0 where status is distinct from 0")},
        stillWanted);
}

bool WaveStatements::copyLengths(LengthMode mode, const StillWanted& stillWanted) {
    if (m_edgeStatusPending) {
        // A server rewrites a row with every index entry it has: each edge that differs is
        // rewritten once, not once for its status and once for its length.
        if (!runWatched({QStringLiteral("update edges set status=0, lengthDy=%1 where status is"
                                        " distinct from 0 or lengthDy is distinct from %1")
                             .arg(lengthColumn(mode))},
                        stillWanted))
            return false;
        m_edgeStatusPending = false;
        return true;
    }
    return runWatched(
        {QStringLiteral("update edges set lengthDy=%1 where lengthDy is distinct from %1")
             .arg(lengthColumn(mode))},
        stillWanted);
}

void WaveStatements::finishStatusReset() {
    if (!m_edgeStatusPending)
        return;
    m_edgeStatusPending = false;
    m_once.execute(QStringLiteral("update edges set status=0 where status is distinct from 0"));
}

void WaveStatements::clearPath() {
    m_once.execute(QStringLiteral("delete from path "));
    clearTies(m_db);
}

WaveArrivals WaveStatements::nearestArrivals() {
    // Read straight from the statement: a few rows, once an iteration.
    QSqlQuery& query = m_db.dialect() == Database::Dialect::Postgres
                           ? m_arrivals.run(m_db, ArrivalsPg, {m_project.value()})
                           : m_arrivals.run(m_db, Arrivals, {m_project.value(), m_project.value()});
    WaveArrivals arrivals;
    while (query.next()) {
        if (arrivals.edges.empty())
            arrivals.time = query.value(4).toLongLong();
        arrivals.edges.push_back({query.value(0).toLongLong(), query.value(1).toString(),
                                  query.value(2).toString(), query.value(3).toString()});
    }
    query.finish();
    return arrivals;
}

bool WaveStatements::reach(const QString& pcode) {
    QSqlQuery& query = m_reach.run(m_db, Reach, {m_project.value(), pcode});
    const bool reached = query.numRowsAffected() > 0;
    query.finish();
    return reached;
}

int WaveStatements::passIncidentEdges(const QString& pcode, qint64 clock) {
    const bool server = m_db.dialect() == Database::Dialect::Postgres;
    QSqlQuery& first = m_incidentFirst.run(m_db, m_db.spelled(IncidentFirst, IncidentFirstPg),
                                           {clock, clock, m_project.value(), pcode});
    int changed = changedEdges(first, server);
    first.finish();
    QSqlQuery& second = m_incidentSecond.run(m_db, m_db.spelled(IncidentSecond, IncidentSecondPg),
                                             {clock, clock, m_project.value(), pcode, pcode});
    changed += changedEdges(second, server);
    second.finish();
    return changed;
}

int WaveStatements::leaveFrontier(qint64 id, qint64 clock) {
    const bool server = m_db.dialect() == Database::Dialect::Postgres;
    QSqlQuery& query = m_leave.run(m_db, m_db.spelled(Leave, LeavePg), {clock, id});
    const int changed = changedEdges(query, server);
    query.finish();
    return changed;
}

void WaveStatements::settleFrontier(qint64 clock) {
    m_once.execute(Settle, {clock, m_project.value()});
}

void WaveStatements::addPathRow(const QString& pcode, const QString& subpcode,
                                const QString& ecode) {
    m_addPathRow.run(m_db, AddPathRow, {pcode, subpcode, ecode}).finish();
}

void WaveStatements::addEndRoute(const QString& previous, const QString& lastEdge,
                                 const QString& endCode) {
    m_once.execute(m_db.spelled(EndRoute, EndRoutePg), {previous, lastEdge, endCode});
}

bool WaveStatements::runsIterations() {
    if (m_runsIterations < 0) {
        bool present = false;
        if (m_db.dialect() == Database::Dialect::Postgres) {
            QSqlDatabase connection = m_db.connection();
            present = serverRoutinesCurrent(connection);
        }
        m_runsIterations = present ? 1 : 0;
    }
    return m_runsIterations == 1;
}

WaveIterations WaveStatements::runIterations(const QString& endCode, qint64 clock, int limit,
                                             StatementProgress& watch) {
    const std::optional<std::vector<QVariantList>> rows =
        watch.run(Iterations, {m_project.value(), endCode, clock, limit});
    if (!rows) {
        WaveIterations cancelled;
        cancelled.outcome = WaveIterations::Outcome::Cancelled;
        cancelled.clock = clock;
        return cancelled;
    }
    const QVariantList row = rows->empty() ? QVariantList() : rows->front();
    if (row.size() < 6)
        throw StoreError(QStringLiteral("最短路的迭代没有返回结果。"));
    WaveIterations result;
    switch (row.at(0).toInt()) {
    case 1:
        result.outcome = WaveIterations::Outcome::Arrived;
        break;
    case 2:
        result.outcome = WaveIterations::Outcome::Stuck;
        break;
    default:
        result.outcome = WaveIterations::Outcome::Running;
    }
    result.clock = row.at(1).toLongLong();
    result.iterations = row.at(2).toInt();
    result.reached = row.at(3).toLongLong();
    result.lastEdge = row.at(4).toString();
    result.lastPrevious = row.at(5).toString();
    return result;
}
