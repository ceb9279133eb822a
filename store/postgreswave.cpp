/*
 * Carries out the steps of a wave search as statements on the server, each prepared or run once,
 * and turns their rows into counts, arrivals and outcomes. The reset of the edges' status is split
 * over calls: resetStatus() only marks it pending, and either copyLengths() or finishStatusReset()
 * then writes it. The frontier reader stands apart from this and fills one reused list with the
 * edges joined at a point.
 */
#include "postgreswave.h"

#include "database.h"
#include "serverroutines.h"
#include "statementprogress.h"
#include "storeerror.h"

#include <QSqlQuery>

namespace {

// The number of edges a statement that moves them changed: its row.
int changedEdges(QSqlQuery& query) {
    // The count is read from the statement's row, and no row counts as 0. The query is finished
    // before returning, so that the prepared statement holds no open result when it is run again.
    const int changed = query.next() ? query.value(0).toInt() : 0;
    query.finish();
    return changed;
}

} // namespace

PostgresWave::PostgresWave(Database& db, ProjectId dprid)
    : PreparedWave(db, dprid, WaveSql::postgres()) {}

bool PostgresWave::runWatched(std::initializer_list<QString> statements,
                              const StillWanted& stillWanted) {
    if (!stillWanted) {
        for (const QString& sql : statements)
            m_once.execute(sql);
        return true;
    }
    StatementProgress watch(m_db, stillWanted);
    // A statement that is stopped ends the sequence: the ones after it are not run, and false
    // tells the caller so.
    for (const QString& sql : statements)
        if (!watch.run(sql, {}))
            return false;
    return true;
}

void PostgresWave::holdRows() {
    // The rows are not read; the statement is run for its effect alone.
    m_once.open(m_sql.holdRows);
    m_once.close();
}

bool PostgresWave::resetStatus(const StillWanted& stillWanted) {
    m_edgeStatusPending = true; // written with the lengths, see copyLengths()
    for (const QString& statement : m_sql.frontierTable)
        m_once.execute(statement);
    // Only this write can be stopped; the frontier's table is made ready unwatched. The edges'
    // status stays pending even when the answer is false.
    return runWatched({m_sql.resetPoints}, stillWanted);
}

bool PostgresWave::copyLengths(LengthMode mode, const StillWanted& stillWanted) {
    if (!m_edgeStatusPending)
        return runWatched({m_sql.copyLengthsOnly.arg(lengthColumn(mode))}, stillWanted);
    // Pending status and lengths are written by one statement, sparing a second pass over the
    // edges. The mark is cleared only once that has run to its end, so a stopped copy leaves the
    // status still to be written.
    if (!runWatched({m_sql.copyLengths.arg(lengthColumn(mode))}, stillWanted))
        return false;
    m_edgeStatusPending = false;
    return true;
}

// For a search that went on without copyLengths(); after a completed copy it does nothing.
void PostgresWave::finishStatusReset() {
    if (!m_edgeStatusPending)
        return;
    m_edgeStatusPending = false;
    m_once.execute(m_sql.resetEdges);
}

WaveArrivals PostgresWave::nearestArrivals() {
    return readArrivals(m_arrivals.run(m_db, m_sql.arrivals, {m_project.value()}));
}

int PostgresWave::passIncidentEdges(const QString& pcode, qint64 clock) {
    // The first statement is run and its count read before the second starts. With 3 edges changed
    // by the first and 2 by the second, the answer is 5.
    const int first = changedEdges(
        m_incidentFirst.run(m_db, m_sql.incidentFirst, {clock, clock, m_project.value(), pcode}));
    return first +
           changedEdges(m_incidentSecond.run(m_db, m_sql.incidentSecond,
                                             {clock, clock, m_project.value(), pcode, pcode}));
}

int PostgresWave::leaveFrontier(qint64 id, qint64 clock) {
    return changedEdges(m_leave.run(m_db, m_sql.leave, {clock, id}));
}

bool PostgresWave::runsIterations() {
    // The server is asked once per object; -1 becomes 0 or 1 and later calls reuse it.
    if (m_runsIterations < 0) {
        QSqlDatabase connection = m_db.connection();
        m_runsIterations = serverRoutinesCurrent(connection) ? 1 : 0;
    }
    return m_runsIterations == 1;
}

WaveIterations PostgresWave::runIterations(const QString& endCode, qint64 clock, int limit,
                                           StatementProgress& watch) {
    const std::optional<std::vector<QVariantList>> rows =
        watch.run(m_sql.iterations, {m_project.value(), endCode, clock, limit});
    if (!rows) {
        WaveIterations cancelled;
        cancelled.outcome = WaveIterations::Outcome::Cancelled;
        // The stopped statement is undone as a whole, so the clock is still the one passed in.
        cancelled.clock = clock;
        return cancelled;
    }
    // An empty answer becomes an empty row and fails the same check as one with too few columns.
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

PostgresFrontierReader::PostgresFrontierReader(Database& db, ProjectId dprid)
    : m_db(db), m_project(dprid) {}

// The returned list is the reader's own and is overwritten by the next call, so a caller that
// needs it longer must copy it.
const std::vector<JoinedEdge>& PostgresFrontierReader::joinedAt(const QString& pcode) {
    m_rows.clear();
    const int dprid = m_project.value();
    QSqlQuery& query =
        m_statement.run(m_db, WaveSql::postgres().joined, {dprid, pcode, dprid, pcode, pcode});
    while (query.next()) {
        JoinedEdge& edge = m_rows.emplace_back();
        edge.id = query.value(0).toLongLong();
        edge.firstEnd = query.value(1).toInt() != 0;
        const QVariant arrival = query.value(2);
        // A null reads as 0 in `lengthDy`, so this flag is what tells a missing length from a real
        // 0.
        edge.hasLength = !arrival.isNull();
        edge.lengthDy = arrival.toLongLong();
        edge.farEnd = query.value(3).toString();
    }
    query.finish();
    return m_rows;
}
