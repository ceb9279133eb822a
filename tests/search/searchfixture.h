#pragma once

// Graphs written straight into a test's store, the reads of what a search leaves there, and an
// independent shortest-path reference on random graphs: what the tests of the wave, the
// in-memory algorithms and the search window share. No widgets.
#include "database.h"
#include "memorysearch.h"
#include "routereport.h"
#include "wavesearch.h"

#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace fixture {

inline const QString Connected =
    QStringLiteral("起点和终点检测到是连通的，点击确定后继续求解最短路。。。");
inline const QString NotConnected =
    QStringLiteral("起点和终点检测到是不连通的，不能继续求解最短路。");
inline const QString NoLength = QStringLiteral("终点只能经由没有边长的边到达，不能求出最短路。");
inline const QString NoShortest = QStringLiteral(
    "边 %1 的长度为负（%2）：在无向图中沿这条边来回走，路程可以无限缩短，不存在最短路。");
inline const QString BadLength = QStringLiteral("边“%1”的边长“%2”不是 32 位整数，不能求最短路。"
                                                "请在边编辑窗口中改正。");

void addPoint(Database& db, const QString& code, int x = 0, int y = 0, bool isBegin = false,
              bool isEnd = false, int dprid = 1);
void addEdge(Database& db, const QString& p1, const QString& p2, const QVariant& length,
             bool relation = true, int dprid = 1);
void clearProject(Database& db, int dprid = 1);
// Points P1..Pn of project 1 on a line, `begin` and `end` flagged.
void addPoints(Database& db, int n, int begin, int end);
// Edges of project 1 written as "P1P2:7 P2P3 !P3P4 >P4P5 2:P4P5": a length after the colon
// (none means NULL), "!" for an edge that is not connected, ">" for one that is one-way (from
// its first point to its second), "2:" for an edge of the other project.
void addEdges(Database& db, const QString& list);
// The column `n` of the first row `sql` reads.
qint64 count(Database& db, const QString& sql, const QVariantList& values = {});
// (pcode, subpcode, ecode) rows of `path` for one point, in order.
QStringList pathRows(Database& db, const QString& pcode);
int pointStatus(Database& db, const QString& pcode, int dprid = 1);
void setEnds(Database& db, const QString& begin, const QString& end, int dprid = 1);

// The length mode the radio buttons give when the hand-entered one is checked, or not.
LengthMode lengthModeOf(bool handEntered);

// Runs the whole command on the engine alone, as the window does, for one project.
struct EngineRun {
    bool connected = false;
    WaveSearch::Step step = WaveSearch::Step::Stuck;
    RouteReport report;
};
EngineRun runEngine(Database& db, bool handEntered, ProjectId dprid = ProjectId::User);

// The search command with an in-memory algorithm, on the engine alone, as the window runs it.
struct MemoryRun {
    MemorySearch::Outcome outcome = MemorySearch::Outcome::NotConnected;
    QString refusal;
    int settled = 0;
    RouteReport report;
};
MemoryRun runMemory(Database& db, SearchAlgorithm algorithm, bool handEntered,
                    ProjectId dprid = ProjectId::User);

inline constexpr SearchAlgorithm InMemory[] = {SearchAlgorithm::Dijkstra, SearchAlgorithm::AStar,
                                               SearchAlgorithm::BellmanFord, SearchAlgorithm::Floyd,
                                               SearchAlgorithm::Johnson};

// ---- the independent reference ------------------------------------------------------------

struct RefEdge {
    int a, b;
    bool relation;
    std::optional<qint64> length; // hand-entered
};

struct RefGraph {
    std::vector<std::pair<int, int>> xy;
    std::vector<RefEdge> edges;
    int begin = 0, end = 0;
    QString code(int i) const { return QStringLiteral("P%1").arg(i + 1); }

    std::optional<qint64> lengthOf(const RefEdge& e, bool handEntered) const;
    // Reachability over connected edges, whatever their lengths.
    std::vector<bool> reachable() const;
    // Bellman-Ford over connected edges with a length; lengths here are never negative.
    std::vector<qint64> distances(bool handEntered) const;
};

RefGraph randomGraph(QRandomGenerator& rng);
// Replaces project 1 with `g`, in one transaction.
void storeGraph(Database& db, const RefGraph& g);

// Whether the report's route runs from start to end over connected edges of `g`, each between
// the two points it stands between, and adds up to its total.
bool isRealRoute(const RefGraph& g, const RouteReport& r, bool handEntered);

// ---- graphs with one-way edges and networkx's distances (tools/onewaygraphs.py) ----------

struct DirectedCase {
    struct Edge {
        int a, b; // a one-way edge runs from a to b
        qint64 length;
        bool oneway;
    };
    QString kind; // "plain", "negative" (no negative cycle) or "cycle"
    std::vector<std::pair<int, int>> xy;
    std::vector<Edge> edges;
    int begin = 0;
    std::vector<std::optional<qint64>> distances; // from begin; nothing where unreachable
    bool cycle = false;                           // begin reaches a cycle of negative length
    bool cycleAnywhere = false;

    int pointCount() const { return int(xy.size()); }
    QString code(int i) const { return QStringLiteral("P%1").arg(i + 1); }
    // Reachability from begin along the edges' directions.
    std::vector<bool> reachable() const;
    // A few ends to search for: reachable ones and, where there is one, an unreachable one.
    std::vector<int> ends() const;
};

// The cases of tests/search/data/onewaygraphs.json.
std::vector<DirectedCase> directedCases();
// Replaces project 1 with `c` (edges E1, E2, ... in order, one-way ones so marked), `end` the
// end point, in one transaction.
void storeDirectedCase(Database& db, const DirectedCase& c, int end);
// Whether the report's route runs from begin to `end` along edges of `c` in their directions
// and adds up to its total.
bool isDirectedRoute(const DirectedCase& c, int end, const RouteReport& r);

} // namespace fixture
