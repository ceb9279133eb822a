// The in-memory algorithms of the search command on seeded random geometric graphs in a
// temporary store, each timed with the read of the project's graph from the store.
#include "benchgraph.h"
#include "benchrun.h"
#include "database.h"
#include "memorysearch.h"
#include "projectgraph.h"
#include "shortestpaths.h"
#include "storeerror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <ctime>
#include <map>
#include <memory>

namespace {

struct StoredGraph {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    QString begin;
    QString end;
    int edges = 0;
};

// Released before the application object, with the connections.
std::map<int, std::unique_ptr<StoredGraph>> graphs;

StoredGraph& graph(int n) {
    auto& g = graphs[n];
    if (!g) {
        g = std::make_unique<StoredGraph>();
        g->db = std::make_unique<Database>(g->dir.filePath(QStringLiteral("lumbrel.mdb")));
        g->db->open();
        const RandomGraph random = makeRandomGraph(n, 5 * n, 7 + quint32(n));
        storeGraph(*g->db, random);
        g->begin = benchPointCode(random.begin);
        g->end = benchPointCode(random.end);
        g->edges = int(random.edges.size());
    }
    return *g;
}

// One search as the command's engine runs it: the graph read from the store (hand-entered
// lengths), then the algorithm. Returns the distance to the end point.
qint64 solve(StoredGraph& g, SearchAlgorithm algorithm, double& readMs, double& readCpuMs,
             int& settled) {
    QElapsedTimer clock;
    clock.start();
    const std::clock_t cpu = std::clock();
    const ProjectGraph graph = readProjectGraph(*g.db, ProjectId::User, LengthMode::HandEntered);
    readMs = double(clock.nsecsElapsed()) / 1e6;
    readCpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
    const int source = graph.indexOf(g.begin);
    const int target = graph.indexOf(g.end);
    switch (algorithm) {
    case SearchAlgorithm::Floyd:
    case SearchAlgorithm::Johnson: {
        const std::optional<DistanceMatrix> matrix =
            algorithm == SearchAlgorithm::Floyd ? floydDistances(graph) : johnsonDistances(graph);
        settled = graph.pointCount();
        return matrix ? matrix->at(source, target) : -1;
    }
    default: {
        const SourceDistances d =
            algorithm == SearchAlgorithm::Dijkstra ? dijkstraRoutes(graph, source, target)
            : algorithm == SearchAlgorithm::AStar  ? aStarRoutes(graph, source, target)
                                                   : bellmanFordRoutes(graph, source);
        settled = d.settled;
        return d.distance[size_t(target)];
    }
    }
}

void BM_Algorithm(benchmark::State& state) {
    StoredGraph& g = graph(int(state.range(1)));
    const auto algorithm = SearchAlgorithm(state.range(0));
    double readMs = 0;
    double readCpuMs = 0;
    int settled = 0;
    qint64 total = 0;
    for (auto _ : state)
        total = solve(g, algorithm, readMs, readCpuMs, settled);
    double ignored = 0;
    int dijkstraSettled = 0;
    if (total != solve(g, SearchAlgorithm::Dijkstra, ignored, ignored, dijkstraSettled))
        state.SkipWithError("the algorithm and Dijkstra disagree");
    state.SetLabel(algorithmCaption(algorithm).toStdString());
    state.counters["edges"] = g.edges;
    state.counters["settled"] = settled;
    state.counters["read_ms"] = readMs;
    state.counters["read_cpu_ms"] = readCpuMs;
    state.counters["total"] = double(total);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Arguments: the algorithm (SearchAlgorithm's value), the number of points (5 edges each).
    for (const SearchAlgorithm a :
         {SearchAlgorithm::Dijkstra, SearchAlgorithm::AStar, SearchAlgorithm::BellmanFord})
        for (const int n : {1000, 10000})
            benchmark::RegisterBenchmark("BM_Algorithm", BM_Algorithm)
                ->ArgNames({"algorithm", "points"})
                ->Args({int(a), n})
                ->Unit(benchmark::kMillisecond)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
    // All pairs also at their size limits, which should take about two seconds.
    for (const auto& [a, limit] : {std::pair{SearchAlgorithm::Floyd, FloydPointLimit},
                                   std::pair{SearchAlgorithm::Johnson, JohnsonPointLimit}})
        for (const int n : {500, 1000, limit})
            benchmark::RegisterBenchmark("BM_Algorithm", BM_Algorithm)
                ->ArgNames({"algorithm", "points"})
                ->Args({int(a), n})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(1)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
    return runBenchmarks(argc, argv, [] { graphs.clear(); });
}
