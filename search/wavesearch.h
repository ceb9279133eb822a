#pragma once

#include "dataset.h"
#include "routereport.h"
#include "searchends.h"
#include "searchprogress.h"
#include "waveobserver.h"
#include "wavestatements.h"

#include <QString>
#include <memory>
#include <optional>

class Database;

// The shortest-route search from the project's start point to its end point, carried out as
// statements on the graph store.
//
// A wave spreads from the start point along the connected edges. The edges on the frontier
// (status 1: one end reached) are the ones the wave is travelling; each iteration advances the
// wave to the frontier's nearest arrival and brings it over the edges that arrive there to new
// points. Every reached point gets one `path` row, the edge by which the wave reached it; the end
// point gets its whole route, in order, and a closing row. The further edges that reach a point
// at the clock it is reached (ties: routes as short) go to `pathties` (store/pathties.h), and so
// does every edge that arrives at the end point in the last iteration.
//
// The wave keeps a clock, the distance it has travelled, and every frontier edge holds in
// `lengthDy` its arrival time: the clock when it joined plus its length. The nearest arrival is
// the smallest of them (an index look-up), advancing moves the clock alone, and the arrived edges
// are those whose arrival is the clock. An edge that leaves the frontier is given what remained
// of it then (arrival minus clock, 0 for an arrived edge), and the edges still on the frontier
// get theirs when the search ends, however it ends. So after the search `lengthDy` reads as if
// every iteration had subtracted its minimum from every frontier edge, while an iteration writes
// only the rows it changes.
//
// The phases are called in this order, each needing the ones before it:
//   findBegin(), findEnd()   the start and end point of the project
//   checkConnected()         whether the end can be reached at all; empties `islink`
//   reset(mode)              clears the search columns, chooses, checks and copies the lengths
//   start()                  the start point is reached, its edges join the frontier
//   processNextWave()        one iteration, repeated while it answers Running
//   settleFrontier()         the frontier's edges get their remaining lengths
//   finish()                 the end point's route and its closing row
// run() does start() to finish(); findRoute() does reset() to the route read back, in one
// transaction. No phase shows anything; the caller tells the user.
class WaveSearch : public SearchEnds {
public:
    enum class Step {
        Running, // the wave moved; call processNextWave() again
        Arrived, // an arrival reached the end point; call finish()
        Stuck,   // no frontier edge has a length: the end point cannot be reached
    };

    // Works on the project `dprid` through query objects and statements of its own,
    // each kept prepared for the life of the search.
    WaveSearch(Database& db, ProjectId dprid);
    WaveSearch(const WaveSearch&) = delete;
    WaveSearch& operator=(const WaveSearch&) = delete;

    // Told of the points reached while the connectivity check and the wave run; it may stop them.
    // Not owned; null tells nobody.
    void setProgress(SearchProgress* progress) { m_progress = progress; }
    // Told of every stage and iteration of the wave (see WaveObserver); the end of an iteration
    // is told by start() and run(). Not owned; null tells nobody.
    void setObserver(WaveObserver* observer) { m_observer = observer; }

    // CheckConnected for the two points found, then `islink` emptied whatever the answer; one
    // transaction, committed also when an error ends it.
    bool checkConnected();

    // Refuses when the start or end point found is no longer in the project (CommandError), then
    // resets `status` of every point and edge, takes the lengths of `mode` (the computed ones
    // recomputed first), refuses a connected edge of the project
    // whose length is not a 32-bit integer (CommandError naming the edge), copies the column into
    // every edge's `lengthDy` and empties `path`. On a server the progress is told while the
    // writes over every row run, and a stop ends them at once (SearchCancelled), what ran before
    // kept.
    void reset(LengthMode mode);
    // The lengths reset() chose.
    LengthMode lengthMode() const { return m_mode; }

    // Marks the start point reached and puts its edges on the frontier. When the start point is
    // the end point the search has arrived at once.
    void start();

    // One iteration: advance the clock to the frontier's nearest arrival, then take the edges
    // arriving there in the store's order. An edge whose far end an earlier arrival of this
    // iteration has reached is passed over; the first one that touches the end point stops the
    // iteration (Arrived); every other one writes its new point's row and moves that point's
    // edges. Throws SearchCancelled when the progress says stop.
    Step processNextWave();

    // Writes into `lengthDy` of every edge still on the frontier what remains of it. Called once,
    // when the iterations end.
    void settleFrontier();

    // Writes the end point's route, built by following the rows of the points back from the one
    // the arriving edge came from, then that edge and the closing row (end, end, end+end). The
    // end point's status stays 0.
    void finish();

    // start(), the iterations, settleFrontier() and, when the end point is reached, finish().
    // When an error or the user ends the iterations the frontier is settled all the same.
    Step run();

    // reset(), run() and the end point's route read back, as one transaction committed also when
    // an error or the user ends it. Nothing when the end point cannot be reached.
    std::optional<RouteReport> findRoute(LengthMode mode);

    int iterations() const { return m_iterations; }
    // Points reached so far, the start point included.
    qint64 reachedPoints() const { return m_reached; }

private:
    bool reach(const QString& code);
    void updateIncidentEdges(const QString& code);
    void reportProgress();
    // The iterations run by the store itself, in batches, until the wave arrives or is stuck.
    void runInStore();

    LengthMode m_mode = LengthMode::HandEntered;
    SearchProgress* m_progress = nullptr;
    WaveObserver* m_observer = nullptr;
    int m_iterations = 0;
    qint64 m_reached = 0;
    qint64 m_clock = 0; // the distance the wave has travelled
    bool m_settled = false;
    Step m_step = Step::Running;

    // The edge that reached the end point, and the point it came from.
    QString m_lastEdge;
    QString m_lastPrevious;

    // The query objects of the connectivity check, the computed lengths and the route read, and
    // the wave's statements, each of these prepared once for the search.
    DataSet m_general;
    DataSet m_fill;
    DataSet m_walk;
    std::unique_ptr<WaveStatements> m_statements;
};
