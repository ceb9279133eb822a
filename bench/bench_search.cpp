// The whole search (connectivity check, wave, route read back) on seeded random geometric graphs
// in a temporary store, and Boost Graph's Dijkstra on the same graph read from the same store.
#include "database.h"
#include "dataset.h"
#include "lengthcalc.h"
#include "routereport.h"
#include "storeerror.h"
#include "wavesearch.h"

#include <QCoreApplication>
#include <QHash>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// A store holding one random geometric graph as project 1 beside the demonstration project.
struct StoredGraph {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    int points = 0;
    int edges = 0;
};

QString code(int i) {
    return QStringLiteral("P%1").arg(i + 1);
}

// `n` points in a square; each joined to its nearest neighbours, nearest first round by round,
// until `m` edges are stored. Hand-entered lengths are the distances plus up to 10 %. The start
// is the point nearest one corner, the end the farthest point it reaches.
std::unique_ptr<StoredGraph> makeGraph(int n, int m, quint32 seed) {
    auto g = std::make_unique<StoredGraph>();
    g->db = std::make_unique<Database>(g->dir.filePath(QStringLiteral("lumbrel.mdb")));
    g->db->open();
    QRandomGenerator rng(seed);
    const int side = int(std::sqrt(double(n)) * 60);
    std::vector<std::pair<int, int>> xy(static_cast<size_t>(n));
    for (auto& p : xy)
        p = {rng.bounded(side), rng.bounded(side)};
    auto distance = [&](int a, int b) {
        return truncatedDistance(xy[a].first, xy[a].second, xy[b].first, xy[b].second);
    };

    std::vector<std::vector<int>> nearest(static_cast<size_t>(n));
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b)
            if (b != a)
                nearest[a].push_back(b);
        std::sort(nearest[a].begin(), nearest[a].end(),
                  [&](int x, int y) { return distance(a, x) < distance(a, y); });
    }
    std::set<std::pair<int, int>> chosen;
    for (int round = 0; int(chosen.size()) < m && round < n - 1; ++round)
        for (int a = 0; a < n && int(chosen.size()) < m; ++a)
            chosen.insert(std::minmax(a, nearest[a][round]));

    std::vector<std::vector<int>> adjacent(static_cast<size_t>(n));
    for (auto [a, b] : chosen) {
        adjacent[a].push_back(b);
        adjacent[b].push_back(a);
    }
    int begin = 0;
    for (int i = 1; i < n; ++i)
        if (xy[i].first + xy[i].second < xy[begin].first + xy[begin].second)
            begin = i;
    std::vector<bool> seen(static_cast<size_t>(n), false);
    std::vector<int> todo{begin};
    seen[begin] = true;
    int end = begin;
    auto far = [&](int i) { return distance(begin, i); };
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        if (far(p) > far(end))
            end = p;
        for (int q : adjacent[p])
            if (!seen[q]) {
                seen[q] = true;
                todo.push_back(q);
            }
    }

    Database& db = *g->db;
    Transaction transaction(db);
    for (int i = 0; i < n; ++i)
        db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                               " values (1,?,?,?,?,?,?)"),
                {code(i), code(i), xy[i].first, xy[i].second, i == begin, i == end});
    for (auto [a, b] : chosen) {
        const int d = distance(a, b);
        db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length)"
                               " values (1,?,?,?,TRUE,?)"),
                {code(a) + code(b), code(a), code(b), d + rng.bounded(d / 10 + 1)});
    }
    transaction.commit();
    DataSet walk(db), update(db);
    UpdateLengthCal(walk, update, QStringLiteral("1"));
    g->points = n;
    g->edges = int(chosen.size());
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

// The search as the command runs it, without a window or messages. Returns the total.
int lastIterations = 0;

qint64 search(Database& db, bool handEntered) {
    WaveSearch wave(db, QStringLiteral("1"));
    if (!wave.findBegin() || !wave.findEnd() || !wave.checkConnected())
        throw StoreError(QStringLiteral("no route"));
    wave.reset(handEntered);
    if (wave.run() != WaveSearch::Step::Arrived)
        throw StoreError(QStringLiteral("no route"));
    lastIterations = wave.iterations();
    DataSet query(db);
    return ReadRoute(query, QStringLiteral("1"), wave.endCode(), wave.lengthColumn()).total;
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
    state.counters["iterations"] = lastIterations;
}

void BM_BoostDijkstra(benchmark::State& state) {
    StoredGraph& g = graph(int(state.range(0)));
    const bool handEntered = state.range(1) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(dijkstra(*g.db, handEntered));
    state.counters["edges"] = g.edges;
}

// Arguments: points, hand-entered lengths (1) or computed ones (0).
void shapes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"points", "hand"});
    for (int n : {200, 1000})
        for (int hand : {1, 0})
            b->Args({n, hand});
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Search)->Apply(shapes);
BENCHMARK(BM_BoostDijkstra)->Apply(shapes);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
