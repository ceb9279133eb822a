// The whole search (connectivity check, wave, route read back) on seeded random geometric graphs
// in a temporary store, and Boost Graph's Dijkstra on the same graph read from the same store.
#include "benchgraph.h"
#include "database.h"
#include "dataset.h"
#include "routereport.h"
#include "storeerror.h"
#include "wavesearch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <map>
#include <memory>
#include <vector>

namespace {

// A store holding one random geometric graph as project 1 beside the demonstration project.
struct StoredGraph {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    int points = 0;
    int edges = 0;
};

std::unique_ptr<StoredGraph> makeGraph(int n, int m, quint32 seed) {
    auto g = std::make_unique<StoredGraph>();
    g->db = std::make_unique<Database>(g->dir.filePath(QStringLiteral("lumbrel.mdb")));
    g->db->open();
    const RandomGraph graph = makeRandomGraph(n, m, seed);
    storeGraph(*g->db, graph);
    g->points = n;
    g->edges = int(graph.edges.size());
    return g;
}

// Released before the application object, with the connections.
std::map<int, std::unique_ptr<StoredGraph>> graphs;

StoredGraph& graph(int n) {
    auto& g = graphs[n];
    if (!g)
        g = makeGraph(n, 5 * n, 7 + quint32(n));
    return *g;
}

// The last search's wave iterations and the wall time of its phases in milliseconds.
struct Phases {
    int iterations = 0;
    double connected = 0; // start and end look-ups, connectivity check
    double reset = 0;
    double wave = 0;
    double route = 0; // the route read back
};
Phases last;

// The search as the command runs it, without a window or messages. Returns the total.
qint64 search(Database& db, bool handEntered) {
    QElapsedTimer clock;
    clock.start();
    auto lap = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
    WaveSearch wave(db, QStringLiteral("1"));
    if (!wave.findBegin() || !wave.findEnd() || !wave.checkConnected())
        throw StoreError(QStringLiteral("no route"));
    last.connected = lap();
    wave.reset(handEntered);
    last.reset = lap() - last.connected;
    if (wave.run() != WaveSearch::Step::Arrived)
        throw StoreError(QStringLiteral("no route"));
    last.wave = lap() - last.connected - last.reset;
    last.iterations = wave.iterations();
    DataSet query(db);
    const qint64 total =
        ReadRoute(query, QStringLiteral("1"), wave.endCode(), wave.lengthColumn()).total;
    last.route = lap() - last.connected - last.reset - last.wave;
    return total;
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
    StoredGraph& g = graph(int(state.range(0)));
    const bool handEntered = state.range(1) != 0;
    for (const QString& pragma :
         qEnvironmentVariable("LUMBREL_PRAGMA").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        g.db->exec(pragma);
    qint64 total = 0;
    for (auto _ : state)
        total = search(*g.db, handEntered);
    if (total != dijkstra(*g.db, handEntered))
        state.SkipWithError("the search and Dijkstra disagree");
    state.counters["edges"] = g.edges;
    state.counters["total"] = double(total);
    state.counters["waves"] = last.iterations;
    state.counters["connected_ms"] = last.connected;
    state.counters["reset_ms"] = last.reset;
    state.counters["wave_ms"] = last.wave;
    state.counters["route_ms"] = last.route;
}

void BM_BoostDijkstra(benchmark::State& state) {
    StoredGraph& g = graph(int(state.range(0)));
    const bool handEntered = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dijkstra(*g.db, handEntered));
    state.counters["edges"] = g.edges;
}

// Arguments: points, hand-entered lengths (1) or computed ones (0). `iterations` runs per
// repetition; fewer repetitions for the slow graphs.
void registerShapes(const char* name, void (*function)(benchmark::State&), int iterations) {
    for (const auto& [n, repetitions] : {std::pair{200, 5}, std::pair{1000, 3}, std::pair{2000, 3}})
        for (int hand : {1, 0}) {
            if (n == 2000 && hand == 0)
                continue;
            benchmark::RegisterBenchmark(name, function)
                ->ArgNames({"points", "hand"})
                ->Args({n, hand})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations)
                ->Repetitions(repetitions)
                ->ReportAggregatesOnly(true);
        }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerShapes("BM_Search", BM_Search, 1);
    registerShapes("BM_BoostDijkstra", BM_BoostDijkstra, 10);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    try {
        benchmark::RunSpecifiedBenchmarks();
    } catch (const StoreError& error) {
        qCritical("%s", qPrintable(error.message()));
        graphs.clear();
        return 1;
    }
    graphs.clear();
    benchmark::Shutdown();
    return 0;
}
