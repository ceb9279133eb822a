#pragma once

#include "dataset.h"

#include <QString>

class Database;

// The shortest-route search from the project's start point to its end point, carried out as
// statements on the graph store.
//
// A wave spreads from the start point along the connected edges. Every edge on the frontier
// (status 1: one end reached) keeps in `lengthDy` what the wave still has to travel on it; each
// iteration subtracts the frontier's smallest remaining length from all of them and brings the
// wave over the edges that reach 0 to new points, whose routes are written to `path`.
//
// The phases are called in this order, each needing the ones before it:
//   findBegin(), findEnd()   the start and end point of the project
//   checkConnected()         whether the end can be reached at all; empties `islink`
//   reset(handEntered)       clears the search columns, chooses and copies the lengths
//   start()                  the start point is reached, its edges join the frontier
//   processNextWave()        one iteration, repeated while it answers Running
//   finish()                 the end point's route and its closing row
// run() does start() to finish(). No phase shows anything; the caller tells the user.
class WaveSearch {
public:
    enum class Step {
        Running, // the wave moved; call processNextWave() again
        Arrived, // an arrival reached the end point; call finish()
        Stuck,   // no frontier edge has a length: the end point cannot be reached
    };

    // Works on the project `dprid` ("1" or "2") through query objects of its own, each keeping
    // its statement prepared for the life of the search.
    WaveSearch(Database& db, const QString& dprid);
    WaveSearch(const WaveSearch&) = delete;
    WaveSearch& operator=(const WaveSearch&) = delete;

    // The first point of the project flagged as start; false when there is none.
    bool findBegin();
    // The first point of the project flagged as end; false when there is none.
    bool findEnd();
    const QString& beginCode() const { return m_beginCode; }
    const QString& endCode() const { return m_endCode; }

    // CheckConnected for the two points found, then `islink` emptied whatever the answer.
    bool checkConnected();

    // Resets `status` of every point and edge, chooses the length column (`length` when
    // `handEntered`, else `lengthCal`, recomputed first), copies it into every edge's `lengthDy`
    // and empties `path`.
    void reset(bool handEntered);
    // "length" or "lengthCal", as chosen by reset().
    const QString& lengthColumn() const { return m_lengthColumn; }

    // Marks the start point reached and puts its edges on the frontier. When the start point is
    // the end point the search has arrived at once.
    void start();

    // One iteration: subtract the frontier's minimum, then take the edges that reached 0 in the
    // order the store returns them. An edge whose far end an earlier arrival of this iteration
    // has reached is passed over; the first one that touches the end point stops the iteration
    // (Arrived); every other one writes its new point's route and moves that point's edges.
    Step processNextWave();

    // Writes the end point's route (the route of the point the arriving edge came from, then
    // that edge) and the closing row (end, end, end+end). The end point's status stays 0.
    void finish();

    // start(), the iterations and, when the end point is reached, finish().
    Step run();

    int iterations() const { return m_iterations; }

private:
    bool findFlagged(const QString& sql, QString& code);
    void markReached(const QString& code);
    void updateIncidentEdges(const QString& code);
    void writeRoute(const QString& point, const QString& previous, const QString& ecode);

    Database& m_db;
    const int m_project;
    const QString m_dprid;
    QString m_beginCode;
    QString m_endCode;
    QString m_lengthColumn;
    int m_iterations = 0;
    Step m_step = Step::Running;

    // The edge that reached the end point, and the point it came from.
    QString m_lastEdge;
    QString m_lastPrevious;

    // One query object per statement that runs many times, so each stays prepared.
    DataSet m_general;
    DataSet m_fill;
    DataSet m_walk;
    DataSet m_minimum;
    DataSet m_advance;
    DataSet m_arrived;
    DataSet m_unreached;
    DataSet m_reach;
    DataSet m_copyRoute;
    DataSet m_addRoute;
    DataSet m_incident;
    DataSet m_leave;
};
