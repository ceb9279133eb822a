#pragma once

#include "projectgraph.h"
#include "searchends.h"
#include "shortestpaths.h"

#include <QString>
#include <optional>

class Database;

// How the search command finds the route: the wave in the store, or an algorithm in memory.
enum class SearchAlgorithm { Wave, Dijkstra, AStar, BellmanFord, Floyd, Johnson };

// The algorithm's caption, as the window lists it: "数据库波推法", "Dijkstra算法", ...
QString algorithmCaption(SearchAlgorithm algorithm);

// The largest projects the all-pairs algorithms take on: above these point counts they would
// run for more than about two seconds here (see the benchmarks), so they refuse and run nothing.
inline constexpr int FloydPointLimit = 1300;
inline constexpr int JohnsonPointLimit = 3000;

// The search command with one of the in-memory algorithms (anything but the wave).
//
// The phases are called in this order:
//   findBegin(), findEnd()   the start and end point of the project, as the wave finds them
//   run(mode)                reads the graph (lengths recomputed first in the computed mode),
//                            refusing as the wave does (searchrules.h), and runs the algorithm
//   writeRoute()             after Found: the end point's route and closing row in `path`
// It changes nothing else in the store: `status`, `lengthDy` and `islink` stay as they are. No
// phase shows anything; the caller tells the user.
class MemorySearch : public SearchEnds {
public:
    enum class Outcome {
        Found,        // the end point is reached; distance() and route() hold
        NotConnected, // the algorithm did not reach the end point, nor do the connected edges
        NoLength,     // only connected edges without a length lead to the end point
        Refused,      // refusal() says why: a negative length or cycle, or a project too large
    };

    MemorySearch(Database& db, ProjectId dprid, SearchAlgorithm algorithm);

    Outcome run(LengthMode mode);
    // The lengths run() searched with.
    LengthMode lengthMode() const { return m_mode; }
    const QString& refusal() const { return m_refusal; }

    const ProjectGraph& graph() const { return m_graph; }
    qint64 distance() const { return m_distance; }
    const Route& route() const { return m_route; }
    // The points the algorithm settled (all pairs: every point).
    int settled() const { return m_settled; }
    // How long the algorithm itself ran, in milliseconds.
    qint64 milliseconds() const { return m_milliseconds; }
    // Floyd and Johnson: the distances between all points, in the graph's point order.
    const std::optional<DistanceMatrix>& matrix() const { return m_matrix; }

    // Empties `path`, then writes the end point's route rows and the closing row.
    void writeRoute();

    // "<caption>：N 毫秒，处理 M 个质点": the algorithm's own time and the points it settled.
    QString summary() const;

private:
    Outcome refuse(const QString& text);
    Outcome refuseNegative(int edge);
    Outcome refuseCycle(const Route& cycle);
    // The refusal for the negative lengths `source` reaches (-1: anywhere): on a directed graph
    // a negative two-way edge, else a negative cycle, else the one-way edge `source` reaches
    // that this algorithm cannot walk.
    Outcome refuseNegativeFrom(int source);
    Outcome singleSource(int source, int target);
    Outcome allPairs(int source, int target);
    // NotConnected, or NoLength when edges without a length would lead to the end point.
    Outcome notReached();

    const SearchAlgorithm m_algorithm;
    LengthMode m_mode = LengthMode::HandEntered;
    QString m_refusal;
    ProjectGraph m_graph;
    std::optional<DistanceMatrix> m_matrix;
    Route m_route;
    qint64 m_distance = NoDistance;
    qint64 m_milliseconds = 0;
    int m_settled = 0;
};
