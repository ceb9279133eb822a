/*
 * Listens to a running wave and turns its calls into a WaveRecord, keeping its own copy of the
 * frontier to work out what an iteration changed. The calls of one iteration collect in m_current
 * and m_joinedNow until iterationDone() hands them to the record and clears both. Within an
 * iteration arrivalsFound() comes before pointReached(), because edges that join are stamped with
 * the clock it sets.
 */
#include "waverecorder.h"

#include <algorithm>

WaveRecorder::WaveRecorder(Database& db, ProjectId dprid)
    : m_joined(makeFrontierReader(db, dprid)) {}

void WaveRecorder::arrivalsFound(qint64 clock, const std::vector<WaveArrival>& arrivals) {
    m_arrived = true;
    m_current.clock = clock;
    // m_clock must still hold the previous clock here: after 40, arrivals at 55 give a minimum of
    // 15.
    m_current.minimum = clock - m_clock;
    m_clock = clock;
    m_current.arrived.reserve(arrivals.size());
    for (const WaveArrival& arrival : arrivals)
        m_current.arrived.push_back(m_record.edgeIndex(arrival.id, arrival.pcode1, arrival.pcode2));
}

void WaveRecorder::stageRan(WaveStage stage, const QString& statement, qint64 rows) {
    if (m_record.statement(stage).isEmpty())
        m_record.noteStatement(stage, statement);
    WaveStageRun& run = m_current.stages[size_t(stage)];
    ++run.runs;
    run.rows += rows;
}

void WaveRecorder::pointReached(const QString& pcode, const WaveArrival* over) {
    m_record.addReached(pcode, over ? m_record.knownEdge(over->id) : -1);
    // Its frontier edges have left, over the one that reached it or not.
    if (const auto at = m_frontierAt.find(pcode); at != m_frontierAt.end()) {
        // The list can still name an edge that edgeLeft() took off earlier, hence the test.
        for (const int edge : at->second)
            if (m_frontier.contains(edge))
                leave(edge);
        m_frontierAt.erase(at);
    }
    for (const JoinedEdge& row : m_joined->joinedAt(pcode)) {
        // firstEnd says that the reached point is the edge's pcode1, so both calls pass the codes
        // in the edge's own order.
        const int edge = row.firstEnd ? m_record.edgeIndex(row.id, pcode, row.farEnd)
                                      : m_record.edgeIndex(row.id, row.farEnd, pcode);
        m_frontier.emplace(
            edge, WaveFrontierEdge{edge, m_clock, row.lengthDy, row.hasLength, row.firstEnd});
        m_joinedNow.push_back(edge);
        // An edge from the point to itself leaves by edgeLeft().
        if (row.farEnd != pcode)
            m_frontierAt[row.farEnd].push_back(edge);
    }
}

void WaveRecorder::edgeLeft(qint64 id) {
    const int edge = m_record.knownEdge(id);
    if (m_frontier.contains(edge))
        leave(edge);
}

// An edge between two points reached in one iteration joins at the first and leaves at the second.
// It must go from m_joinedNow too, or the at() in iterationDone() would throw.
void WaveRecorder::leave(int edge) {
    m_frontier.erase(edge);
    const auto joined = std::find(m_joinedNow.begin(), m_joinedNow.end(), edge);
    if (joined != m_joinedNow.end())
        m_joinedNow.erase(joined); // joined and left within the iteration: no change
    else
        m_current.left.push_back(edge);
}

void WaveRecorder::iterationDone(qint64) {
    // An iteration that found nothing to arrive changed nothing; the start is always kept.
    if (m_arrived || m_record.iterations() == 0) {
        m_current.reachedEnd = int(m_record.reached().size());
        m_current.joined.reserve(m_joinedNow.size());
        for (const int edge : m_joinedNow)
            m_current.joined.push_back(m_frontier.at(edge));
        std::vector<WaveFrontierEdge> keyframe;
        // Asked before the iteration is added, so keyframes fall on iterations 0, 64, 128 and so
        // on.
        if (m_record.keyframeDue()) {
            keyframe.reserve(m_frontier.size());
            for (const auto& [edge, entry] : m_frontier)
                keyframe.push_back(entry);
        }
        m_record.addIteration(std::move(m_current), std::move(keyframe));
    }
    // This also drops the stage counts of an iteration that was not recorded, such as the look-up
    // that found the wave stuck.
    m_current = {};
    m_joinedNow.clear();
    m_arrived = false;
}

// Meant for between iterations: during one, m_frontier has already moved on while the other fields
// are those of the last recorded iteration.
WaveState WaveRecorder::liveState() const {
    if (m_record.iterations() == 0)
        return {};
    const int k = m_record.iterations() - 1;
    WaveState state = stateWithoutFrontier(m_record.iteration(k), k);
    state.frontier.reserve(m_frontier.size());
    for (const auto& [edge, entry] : m_frontier)
        state.frontier.push_back(entry);
    return state;
}
