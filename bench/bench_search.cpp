// The whole search (connectivity check, wave, route read back) through its command object on
// seeded random geometric graphs, a road-like grid and a long chain in a temporary store, and Boost
// Graph's Dijkstra on the same graph read from the same store.
#include "benchgraph.h"
#include "benchrun.h"
#include "database.h"
#include "dataset.h"
#include "routereport.h"
#include "storeerror.h"
#include "wavesearch.h"
#include "wavetiming.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The graphs searched: seeded random geometric ones of a number of points, a road-like grid and
// a long chain.
enum Shape { Geometric = 0, Road = 1, Chain = 2 };
constexpr int RoadSide = 170;
constexpr int ChainPoints = 100000;

// A store holding one graph as project 1 beside the demonstration project.
struct StoredGraph {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    int points = 0;
    int edges = 0;
    qint64 storedBytes = 0; // the file right after the graph was stored, before any search

    QString file() const { return dir.filePath(QStringLiteral("lumbrel.mdb")); }
    qint64 fileBytes() const { return QFileInfo(file()).size(); }
    // The write-ahead log beside the file.
    qint64 logBytes() const { return QFileInfo(file() + QStringLiteral("-wal")).size(); }
};

RandomGraph makeShape(int shape, int n) {
    switch (shape) {
    case Road:
        for (quint32 seed = 11;; ++seed) {
            RandomGraph g = makeGridGraph(RoadSide, 1, seed);
            if (reachesEnd(g))
                return g;
        }
    case Chain:
        return makeChainGraph(n, 13);
    default:
        return makeRandomGraph(n, 5 * n, 7 + quint32(n));
    }
}

// Released before the application object, with the connections.
std::map<std::pair<int, int>, std::unique_ptr<StoredGraph>> graphs;

StoredGraph& graph(int shape, int n) {
    auto& g = graphs[{shape, n}];
    if (!g) {
        g = std::make_unique<StoredGraph>();
        g->db = std::make_unique<Database>(g->file());
        g->db->open();
        const RandomGraph shaped = makeShape(shape, n);
        storeGraph(*g->db, shaped);
        g->storedBytes = g->fileBytes() + g->logBytes();
        g->points = int(shaped.xy.size());
        g->edges = int(shaped.edges.size());
    }
    return *g;
}

// The last search's iterations and phases.
WavePhases last;

// The search as the command runs it, without a window or messages. Returns the total.
qint64 search(Database& db, bool handEntered) {
    return timedWaveSearch(db, handEntered ? LengthMode::HandEntered : LengthMode::Computed, last);
}

// Boost Graph's Dijkstra on the project's connected edges read from the store.
qint64 dijkstra(Database& db, bool handEntered) {
    using Graph =
        boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, boost::no_property,
                              boost::property<boost::edge_weight_t, qint64>>;
    DataSet query(db);
    query.open(QStringLiteral("select pcode, isbegin, isend from points where dprid=1"));
    QHash<QString, int> index;
    int begin = 0, end = 0;
    for (query.first(); !query.eof(); query.next()) {
        const int i = int(index.size());
        index.insert(query.text(QStringLiteral("pcode")), i);
        if (query.boolean(QStringLiteral("isbegin")))
            begin = i;
        if (query.boolean(QStringLiteral("isend")))
            end = i;
    }
    Graph graph(index.size());
    query.open(QStringLiteral("select pcode1, pcode2, ") +
               (handEntered ? QStringLiteral("length") : QStringLiteral("lengthCal")) +
               QStringLiteral(" as len from edges where dprid=1 and Relation=TRUE"));
    for (query.first(); !query.eof(); query.next())
        boost::add_edge(index.value(query.text(QStringLiteral("pcode1"))),
                        index.value(query.text(QStringLiteral("pcode2"))),
                        query.integer64(QStringLiteral("len")), graph);
    std::vector<qint64> distances(index.size());
    boost::dijkstra_shortest_paths(graph, begin, boost::distance_map(distances.data()));
    return distances[size_t(end)];
}

void BM_Search(benchmark::State& state) {
    StoredGraph& g = graph(int(state.range(0)), int(state.range(1)));
    const bool handEntered = state.range(2) != 0;
    for (const QString& pragma :
         qEnvironmentVariable("LUMBREL_PRAGMA").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        g.db->exec(pragma);
    qint64 total = 0;
    for (auto _ : state)
        total = search(*g.db, handEntered);
    // Since the graph was stored: what the searches so far have added to the file and its log,
    // and the log alone.
    state.counters["store_growth_mb"] = double(g.fileBytes() + g.logBytes() - g.storedBytes) / 1e6;
    state.counters["log_mb"] = double(g.logBytes()) / 1e6;
    if (total != dijkstra(*g.db, handEntered))
        state.SkipWithError("the search and Dijkstra disagree");
    state.counters["points"] = g.points;
    state.counters["edges"] = g.edges;
    state.counters["total"] = double(total);
    state.counters["waves"] = last.iterations;
    state.counters["reached"] = double(last.reached);
    state.counters["connected_ms"] = last.connected;
    state.counters["route_ms"] = last.route;
}

void BM_BoostDijkstra(benchmark::State& state) {
    StoredGraph& g = graph(int(state.range(0)), int(state.range(1)));
    const bool handEntered = state.range(2) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dijkstra(*g.db, handEntered));
    state.counters["edges"] = g.edges;
}

// Arguments: shape, points, hand-entered lengths (1) or computed ones (0). `iterations` runs per
// repetition; fewer repetitions for the slow graphs.
void registerShapes(const char* name, void (*function)(benchmark::State&), int iterations) {
    struct Run {
        int shape, points, hand, repetitions;
    };
    const Run runs[] = {
        {Geometric, 200, 1, 5},     {Geometric, 200, 0, 5},
        {Geometric, 1000, 1, 5},    {Geometric, 1000, 0, 5},
        {Geometric, 2000, 1, 5},    {Geometric, 10000, 1, 3},
        {Geometric, 10000, 0, 3},   {Road, RoadSide * RoadSide, 1, 3},
        {Chain, ChainPoints, 1, 3},
    };
    for (const Run& run : runs) {
        const bool slow = run.shape != Geometric || run.points > 2000;
        benchmark::RegisterBenchmark(name, function)
            ->ArgNames({"shape", "points", "hand"})
            ->Args({run.shape, run.points, run.hand})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(slow ? 1 : iterations)
            ->Repetitions(run.repetitions)
            ->ReportAggregatesOnly(true);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerShapes("BM_Search", BM_Search, 1);
    registerShapes("BM_BoostDijkstra", BM_BoostDijkstra, 10);
    return runBenchmarks(argc, argv, [] { graphs.clear(); });
}
