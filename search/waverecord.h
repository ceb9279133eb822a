#pragma once

#include "wavestatements.h"

#include <QString>
#include <array>
#include <unordered_map>
#include <vector>

// A wave search recorded iteration by iteration, and the state of any iteration rebuilt from it.
//
// Iteration 0 is the start: the start point reached and its edges on the frontier. Each later one
// is an advance of the clock to the frontier's nearest arrival. The record keeps per iteration
// only what changed (the points reached, the edges that joined or left the frontier); every
// KeyframeEvery iterations it keeps the whole frontier too, so a state is rebuilt from the
// keyframe before it and at most KeyframeEvery - 1 changes.

// An edge the wave met, by its index in WaveRecord::edges.
struct WaveEdge {
    qint64 id = 0;
    QString pcode1;
    QString pcode2;
};

// A point reached, and the edge over which the wave came (-1 for the start point).
struct WaveReached {
    QString pcode;
    int edge = -1;
};

// An edge on the frontier.
struct WaveFrontierEdge {
    int edge = 0;           // index in WaveRecord::edges
    qint64 joined = 0;      // the clock when it joined
    qint64 arrival = 0;     // the clock at which it arrives; meaningless without a length
    bool hasLength = false; // an edge without a length never arrives
    bool fromFirst = false; // the wave came from its first point (pcode1)

    bool operator==(const WaveFrontierEdge&) const = default;
};

// What one stage's statement did in an iteration.
struct WaveStageRun {
    int runs = 0;    // times it ran
    qint64 rows = 0; // rows changed (for the look-up: rows read), all runs together

    bool operator==(const WaveStageRun&) const = default;
};
using WaveStageRuns = std::array<WaveStageRun, WaveStageCount>;

// One iteration as recorded.
struct WaveIteration {
    qint64 clock = 0;
    qint64 minimum = 0;                   // how far the clock advanced
    std::vector<int> arrived;             // the edges arriving, in the store's order
    int reachedEnd = 0;                   // the points reached up to the end of it
    std::vector<WaveFrontierEdge> joined; // edges that joined the frontier and are on it at its end
    std::vector<int> left;                // edges on the frontier before it and not at its end
    WaveStageRuns stages;
};

// The state of the wave at the end of one iteration.
struct WaveState {
    int iteration = 0;
    qint64 clock = 0;
    qint64 minimum = 0;
    int reached = 0;                        // the first `reached` of WaveRecord::reached
    std::vector<WaveFrontierEdge> frontier; // ordered by edge index
    std::vector<int> arrived;
    WaveStageRuns stages;

    bool operator==(const WaveState&) const = default;
};

// The state at the end of iteration `k`, `at`, without its frontier.
WaveState stateWithoutFrontier(const WaveIteration& at, int k);

class WaveRecord {
public:
    static constexpr int KeyframeEvery = 64;

    int iterations() const { return int(m_iterations.size()); }
    const WaveIteration& iteration(int k) const { return m_iterations[size_t(k)]; }
    const std::vector<WaveEdge>& edges() const { return m_edges; }
    const std::vector<WaveReached>& reached() const { return m_reached; }

    // The text of the statements `stage` ran; empty when it never ran.
    const QString& statement(WaveStage stage) const { return m_statements[size_t(stage)]; }
    void noteStatement(WaveStage stage, const QString& text) { m_statements[size_t(stage)] = text; }

    // The state at the end of iteration `k` (0 <= k < iterations()).
    WaveState stateAt(int k) const;

    // Recording: the edge of that id, made known on first sight; a point reached; an iteration
    // ended, with the whole frontier at its end (ordered by edge index) when a keyframe is due.
    int edgeIndex(qint64 id, const QString& pcode1, const QString& pcode2);
    // The index of a known edge; -1 when it was never seen.
    int knownEdge(qint64 id) const;
    void addReached(const QString& pcode, int edge) { m_reached.push_back({pcode, edge}); }
    bool keyframeDue() const { return m_iterations.size() % KeyframeEvery == 0; }
    void addIteration(WaveIteration iteration, std::vector<WaveFrontierEdge> frontier);

private:
    std::vector<WaveEdge> m_edges;
    std::vector<WaveReached> m_reached;
    std::vector<WaveIteration> m_iterations;
    std::vector<std::vector<WaveFrontierEdge>> m_keyframes; // after every KeyframeEvery-th
    std::unordered_map<qint64, int> m_edgeById;
    std::array<QString, WaveStageCount> m_statements;
};
