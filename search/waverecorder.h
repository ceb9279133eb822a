#pragma once

#include "waveobserver.h"
#include "waverecord.h"
#include "waverecording.h"

#include <map>

class Database;

// Records a wave search into a WaveRecord while it runs: the wave tells it what each stage did,
// and for every point reached it reads that point's edges (see IncidentEdgeReader) to learn which
// of them joined or left the frontier. Set it on the search with WaveSearch::setObserver().
class WaveRecorder : public WaveObserver {
public:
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

    IncidentEdgeReader m_incident;
    WaveRecord m_record;
    WaveIteration m_current;
    qint64 m_clock = 0;
    std::map<int, WaveFrontierEdge> m_frontier; // by edge index
    std::vector<int> m_joinedNow;               // edges that joined in the current iteration
    bool m_arrived = false;                     // the current iteration found arrivals
};
