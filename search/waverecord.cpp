/*
 * Stores a wave search as per-iteration changes plus a full frontier at intervals, and rebuilds
 * the state after any iteration from them. Edges are held once and referred to by index, which the
 * frontier entries and the `left` lists share.
 */
#include "waverecord.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool byEdge(const WaveFrontierEdge& a, const WaveFrontierEdge& b) {
    return a.edge < b.edge;
}

} // namespace

int WaveRecord::edgeIndex(qint64 id, const QString& pcode1, const QString& pcode2) {
    // The candidate index is the size before the push, so it matches the slot filled next; for a
    // known id nothing is added and the first stored codes stay.
    const auto [place, added] = m_edgeById.try_emplace(id, int(m_edges.size()));
    if (added)
        m_edges.push_back({id, pcode1, pcode2});
    return place->second;
}

int WaveRecord::knownEdge(qint64 id) const {
    const auto place = m_edgeById.find(id);
    return place == m_edgeById.end() ? -1 : place->second;
}

void WaveRecord::addIteration(WaveIteration iteration, std::vector<WaveFrontierEdge> frontier) {
    if (keyframeDue())
        m_keyframes.push_back(std::move(frontier));
    m_iterations.push_back(std::move(iteration));
}

WaveState stateWithoutFrontier(const WaveIteration& at, int k) {
    WaveState state;
    state.iteration = k;
    state.clock = at.clock;
    state.minimum = at.minimum;
    state.reached = at.reachedEnd;
    state.arrived = at.arrived;
    state.stages = at.stages;
    return state;
}

// `k` must be the index of a recorded iteration. The nearest keyframe at or before it is copied
// and the later steps replayed: if KeyframeEvery were 10, k = 23 would start from keyframe 2 and
// replay 21 to 23.
WaveState WaveRecord::stateAt(int k) const {
    WaveState state = stateWithoutFrontier(m_iterations[size_t(k)], k);

    const int key = k / KeyframeEvery;
    state.frontier = m_keyframes[size_t(key)];
    std::unordered_set<int> left;
    for (int i = key * KeyframeEvery + 1; i <= k; ++i) {
        const WaveIteration& step = m_iterations[size_t(i)];
        if (!step.left.empty()) {
            left.clear();
            left.insert(step.left.begin(), step.left.end());
            // Departures go before arrivals, so an edge listed in both `left` and `joined` of one
            // step ends up in the frontier.
            std::erase_if(state.frontier,
                          [&](const WaveFrontierEdge& edge) { return left.contains(edge.edge); });
        }
        state.frontier.insert(state.frontier.end(), step.joined.begin(), step.joined.end());
    }
    // Sorting by edge index makes the order independent of how many steps were replayed.
    std::sort(state.frontier.begin(), state.frontier.end(), byEdge);
    return state;
}
