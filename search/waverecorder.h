#pragma once

#include "waveobserver.h"
#include "waverecord.h"
#include "waverecording.h"

#include <map>
#include <memory>
#include <unordered_map>

class Database;

// Records a wave search into a WaveRecord while it runs: the wave tells it what each stage did,
// and for every point reached it reads the edges that joined the frontier there (see
// FrontierReader). Every frontier edge at a point reached leaves the frontier, so those are known
// from the record's own frontier, listed by the points where they will leave. Set it on the
// search with WaveSearch::setObserver().
class WaveRecorder : public WaveObserver {
public:
    // Reads the rows of project `dprid` in `db`, the search's. Throws StoreError.
    WaveRecorder(Database& db, ProjectId dprid);

    void arrivalsFound(qint64 clock, const std::vector<WaveArrival>& arrivals) override;
    void stageRan(WaveStage stage, const QString& statement, qint64 rows) override;
    void pointReached(const QString& pcode, const WaveArrival* over) override;
    void edgeLeft(qint64 id) override;
    void iterationDone(qint64 clock) override;

    const WaveRecord& record() const { return m_record; }
    WaveRecord takeRecord() { return std::move(m_record); }

    // The state as it stands after the last iteration recorded, kept live rather than rebuilt.
    WaveState liveState() const;

private:
    void leave(int edge);

    std::unique_ptr<FrontierReader> m_joined;
    WaveRecord m_record;
    WaveIteration m_current;
    qint64 m_clock = 0;
    std::map<int, WaveFrontierEdge> m_frontier; // by edge index
    std::vector<int> m_joinedNow;               // edges that joined in the current iteration
    bool m_arrived = false;                     // the current iteration found arrivals
    // The frontier's edges (and some that have left it) by the point where they will leave.
    std::unordered_map<QString, std::vector<int>> m_frontierAt;
};
