#pragma once

#include "wavestatements.h"

#include <QString>
#include <vector>

// Watches a wave search as it runs: told at the boundaries of its stages and iterations, it sees
// what each statement changed without the wave doing anything more for it. The calls come in
// this order for each iteration (the first one being start(), which finds no arrivals):
//   stageRan for the look-up of the arrivals, arrivalsFound; then stageRan for each statement
//   run, pointReached for each point reached once its edges moved, edgeLeft for an edge that
//   leaves the frontier leading nowhere; last iterationDone. An iteration that finds no arrival
//   (the wave is stuck) has its look-up and iterationDone only.
class WaveObserver {
public:
    virtual ~WaveObserver() = default;

    // The clock advanced to `clock`, where `arrivals` (in the store's order) arrive.
    virtual void arrivalsFound(qint64 clock, const std::vector<WaveArrival>& arrivals) = 0;
    // One statement of `stage` ran and changed (or, for a select, read) `rows` rows.
    virtual void stageRan(WaveStage stage, const QString& statement, qint64 rows) = 0;
    // `pcode` was reached over the arriving edge `over` (null for the start point) and its edges
    // moved.
    virtual void pointReached(const QString& pcode, const WaveArrival* over) = 0;
    // The frontier edge `id` left the frontier without reaching a point.
    virtual void edgeLeft(qint64 id) = 0;
    // The iteration ended; the clock stands at `clock`.
    virtual void iterationDone(qint64 clock) = 0;
};
