#include "wavesearch.h"

#include "connectivity.h"
#include "database.h"
#include "lengthcalc.h"
#include "pathties.h"
#include "searchrules.h"
#include "statementprogress.h"
#include "storeerror.h"
#include "transaction.h"

#include <QElapsedTimer>
#include <QSet>

WaveSearch::WaveSearch(Database& db, ProjectId dprid)
    : SearchEnds(db, dprid), m_general(db), m_fill(db), m_walk(db),
      m_statements(makeWaveStatements(db, dprid)) {}

bool WaveSearch::checkConnected() {
    Transaction transaction(m_db, OnError::KeepWhatRan);
    const bool connected =
        CheckConnected(m_db, m_fill, m_walk, m_dprid, m_beginCode, m_endCode, m_progress);
    clearIslink(m_fill);
    transaction.commit();
    return connected;
}

void WaveSearch::reset(LengthMode mode) {
    m_statements->holdRows();
    refuseMissingEnds(m_db, m_dprid, m_beginCode, m_endCode);
    // The writes over a large project's every row: a server asks the user while they run, and a
    // stop ends them, what ran before kept.
    StillWanted stillWanted;
    if (m_progress)
        stillWanted = [this] { return m_progress->reached(SearchProgress::Phase::Wave, -1); };
    if (!m_statements->resetStatus(stillWanted))
        throw SearchCancelled(SearchProgress::Phase::Wave);
    m_mode = mode;
    try {
        if (mode == LengthMode::Computed)
            UpdateLengthCal(m_walk, m_fill, m_dprid);
        refuseLengthsNotInt32(m_db, m_dprid, m_mode);
        if (!m_statements->copyLengths(m_mode, stillWanted))
            throw SearchCancelled(SearchProgress::Phase::Wave);
    } catch (const SearchCancelled&) {
        throw; // the user asked to stop: no further write over the whole project
    } catch (const std::exception&) {
        // The reset is kept as on any store; the first error tells the user why the search ended.
        try {
            m_statements->finishStatusReset();
        } catch (const std::exception&) {
        }
        throw;
    }
    m_statements->clearPath();
    m_iterations = 0;
    m_reached = 0;
    m_clock = 0;
    m_settled = false;
    m_step = Step::Running;
    m_lastEdge.clear();
    m_lastPrevious.clear();
}

bool WaveSearch::reach(const QString& code) {
    const bool reached = m_statements->reach(code);
    if (m_observer)
        m_observer->stageRan(WaveStage::Reach, waveStatementText(m_db, WaveStage::Reach), reached);
    if (reached)
        ++m_reached;
    return reached;
}

void WaveSearch::updateIncidentEdges(const QString& code) {
    const int moved = m_statements->passIncidentEdges(code, m_clock);
    if (m_observer)
        m_observer->stageRan(WaveStage::IncidentEdges,
                             waveStatementText(m_db, WaveStage::IncidentEdges), moved);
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
    if (m_observer) {
        m_observer->pointReached(m_beginCode, nullptr);
        m_observer->iterationDone(m_clock);
    }
}

void WaveSearch::reportProgress() {
    if (m_progress && !m_progress->reached(SearchProgress::Phase::Wave, m_reached))
        throw SearchCancelled(SearchProgress::Phase::Wave);
}

WaveSearch::Step WaveSearch::processNextWave() {
    if (m_step != Step::Running)
        return m_step;
    ++m_iterations;

    const WaveArrivals arrivals = m_statements->nearestArrivals();
    if (m_observer)
        m_observer->stageRan(WaveStage::Arrivals, waveStatementText(m_db, WaveStage::Arrivals),
                             qint64(arrivals.edges.size()));
    if (arrivals.edges.empty())
        return m_step = Step::Stuck; // no frontier edge has a length
    m_clock = arrivals.time;
    if (m_observer)
        m_observer->arrivalsFound(m_clock, arrivals.edges);

    // The stop test looks at every arrival: the first that touches the end point (whose other end
    // the wave has reached before) ends the iterations. Every arrival there is a tie of the end.
    std::vector<TieRow> ties;
    for (const WaveArrival& arrival : arrivals.edges)
        if (arrival.pcode1 == m_endCode || arrival.pcode2 == m_endCode) {
            const QString& previous = arrival.pcode1 != m_endCode ? arrival.pcode1 : arrival.pcode2;
            if (ties.empty()) {
                m_lastEdge = arrival.ecode;
                m_lastPrevious = previous;
            }
            ties.push_back({m_endCode, previous, arrival.ecode});
        }
    if (!ties.empty()) {
        addTies(m_db, ties);
        return m_step = Step::Arrived;
    }

    // Each arrival in the store's order brings the wave to its far end, the end not yet
    // reached, which writes its row and moves its edges. When an earlier arrival of this
    // iteration has reached that end, this edge has already left the frontier: it is a tie there.
    QSet<QString> reachedNow;
    for (const WaveArrival& arrival : arrivals.edges) {
        const QString& pcode1 = arrival.pcode1;
        const QString& pcode2 = arrival.pcode2;
        QString reached;
        QString previous;
        if (reach(pcode1)) {
            reached = pcode1;
            previous = pcode2;
        } else if (reach(pcode2)) {
            reached = pcode2;
            previous = pcode1;
        } else {
            if (reachedNow.contains(pcode1)) {
                ties.push_back({pcode1, pcode2, arrival.ecode});
            } else if (reachedNow.contains(pcode2)) {
                ties.push_back({pcode2, pcode1, arrival.ecode});
            } else {
                // Neither end is a point of the project the wave can still reach: an edge from a
                // point to itself, or one naming a point the project lacks. It leads nowhere and
                // leaves the frontier.
                const int left = m_statements->leaveFrontier(arrival.id, m_clock);
                if (m_observer) {
                    m_observer->stageRan(WaveStage::Leave,
                                         waveStatementText(m_db, WaveStage::Leave), left);
                    m_observer->edgeLeft(arrival.id);
                }
            }
            continue;
        }
        reachedNow.insert(reached);
        m_statements->addPathRow(reached, previous, arrival.ecode);
        if (m_observer)
            m_observer->stageRan(WaveStage::PathRow, waveStatementText(m_db, WaveStage::PathRow),
                                 1);
        updateIncidentEdges(reached);
        if (m_observer)
            m_observer->pointReached(reached, &arrival);
    }
    addTies(m_db, ties);
    reportProgress();
    return m_step;
}

void WaveSearch::settleFrontier() {
    if (m_settled)
        return;
    m_settled = true;
    m_statements->settleFrontier(m_clock);
}

void WaveSearch::finish() {
    if (m_step != Step::Arrived)
        throw CommandError(QStringLiteral("最短路还没有到达终点。"));
    if (!m_lastEdge.isEmpty())
        m_statements->addEndRoute(m_lastPrevious, m_lastEdge, m_endCode);
    m_statements->addPathRow(m_endCode, m_endCode, m_endCode + m_endCode);
}

void WaveSearch::runInStore() {
    // Batches start at one iteration and double while they take little time, so the first
    // progress report comes at once and a search costs a dozen or two round trips however large
    // it is. The user is asked while a batch runs too, and a stop ends the batch at once, none of
    // it kept: the search then stands where the batch before left it. So a batch may run for
    // about a second; each costs the server a start of its own, and fewer of them make the search
    // a few per cent faster.
    constexpr qint64 BatchMs = 1000;
    constexpr int MostIterations = 1 << 16;
    int limit = 1;
    bool narrowing = false; // a batch failed: batches shrink to the iteration that fails
    QElapsedTimer timer;
    StillWanted stillWanted;
    if (m_progress)
        stillWanted = [this] {
            return m_progress->reached(SearchProgress::Phase::Wave, m_reached);
        };
    while (m_step == Step::Running) {
        timer.start();
        StatementProgress watch(m_db, stillWanted);
        WaveIterations batch;
        try {
            batch = m_statements->runIterations(m_endCode, m_clock, limit, watch);
        } catch (const StoreError&) {
            // A statement of the batch failed, and the store undid the batch alone. Halved
            // batches keep the iterations before the failing one; that one runs statement by
            // statement, so that what ran before its failed statement is kept as everywhere
            // else, and the failure ends the search with its own error. A failure that does not
            // come again (a time limit on the long batch, say) lets the search go on.
            if (!m_db.lastFailureUndone())
                throw;
            narrowing = true;
            if (limit > 1) {
                limit /= 2;
                continue;
            }
            processNextWave();
            narrowing = false;
            continue;
        }
        if (batch.outcome == WaveIterations::Outcome::Cancelled)
            throw SearchCancelled(SearchProgress::Phase::Wave);
        m_iterations += batch.iterations;
        m_reached += batch.reached;
        m_clock = batch.clock;
        switch (batch.outcome) {
        case WaveIterations::Outcome::Arrived:
            m_lastEdge = batch.lastEdge;
            m_lastPrevious = batch.lastPrevious;
            m_step = Step::Arrived;
            break;
        case WaveIterations::Outcome::Stuck:
            m_step = Step::Stuck;
            break;
        case WaveIterations::Outcome::Cancelled: // thrown above
        case WaveIterations::Outcome::Running:
            reportProgress();
            if (!narrowing && timer.elapsed() < BatchMs / 2 && limit < MostIterations)
                limit *= 2;
            break;
        }
    }
}

WaveSearch::Step WaveSearch::run() {
    try {
        start();
        // Watched step by step, the wave runs each statement from here; else a store that can
        // runs the iterations itself.
        if (m_step == Step::Running && !m_observer && m_statements->runsIterations())
            runInStore();
        while (m_step == Step::Running) {
            processNextWave();
            if (m_observer)
                m_observer->iterationDone(m_clock);
        }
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

std::optional<RouteReport> WaveSearch::findRoute(LengthMode mode) {
    Transaction transaction(m_db, OnError::KeepWhatRan);
    reset(mode);
    std::optional<RouteReport> report;
    if (run() == Step::Arrived)
        report = ReadRoute(m_general, m_dprid, m_endCode, m_mode);
    transaction.commit();
    return report;
}
