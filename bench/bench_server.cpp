// The search on a store on a PostgreSQL server: the wave (connectivity check included), the
// in-memory Dijkstra of the search command (the project read from the server included), the
// computed lengths brought up to date, and pgRouting's pgr_dijkstra on the same tables through a
// view, on the road-like 170 x 170 grid, the 10,000-point geometric graph and the OpenStreetMap
// street grid of bench_osm imported for driving, with one-way streets (pgr_dijkstra then walks the
// graph directed, a one-way edge's reverse cost -1). The server is the one named by
// LUMBREL_BENCH_PG (bench/run.sh starts a private one with tools/pgserver.sh); each graph gets a
// database of its own there.
#include "benchgraph.h"
#include "benchrun.h"
#include "database.h"
#include "dataset.h"
#include "graphfiles.h"
#include "importerror.h"
#include "lengthcalc.h"
#include "projectgraph.h"
#include "roadgrid.h"
#include "routereport.h"
#include "shortestpaths.h"
#include "storeerror.h"
#include "wavesearch.h"
#include "wavetiming.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

namespace {

enum Shape { Geometric = 0, Road = 1, OsmDriving = 2 };
constexpr int RoadSide = 170;
constexpr int GeometricPoints = 10000;

QString serverAddress() {
    return qEnvironmentVariable("LUMBREL_BENCH_PG");
}

// The server's address with another database named.
QString addressOf(const QString& database) {
    QUrl url(serverAddress());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

struct ServerGraph {
    std::unique_ptr<Database> db;
    int points = 0;
    int edges = 0;
    qint64 beginId = 0; // the start and end points' row ids, pgRouting's vertex numbers
    qint64 endId = 0;
    int oneway = 0;        // one-way edges
    bool directed = false; // pgr_dijkstra walks the graph directed
};

std::map<int, std::unique_ptr<ServerGraph>> graphs;

// The street grid of bench_osm imported as the user project, roads for driving. Its one-way
// primary streets (every tenth west-east one) are made one-way in the store from their first
// point, and every fourth south-north street from its second (the ends swapped), should the
// import keep them two-way; lengths are the metres, hand-entered.
void storeOsmDriving(Database& db) {
    const QString file = QDir::temp().filePath(QStringLiteral("lumbrel-bench-server-grid.osm"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(roadGridOsm()) < 0)
            throw StoreError(QStringLiteral("cannot write the grid"));
    }
    try {
        storeImported(db, *readGraphFile(file));
    } catch (const ImportError& error) {
        throw StoreError(error.message());
    }
    QFile::remove(file);
    QStringList oneWay, reversed;
    for (int line = 0; line < OsmGridSide; ++line) {
        if (line % 10 == 0)
            oneWay << QStringLiteral("'街道%1'").arg(line + 1);
        if (line % 4 == 2)
            reversed << QStringLiteral("'街道%1'").arg(OsmGridSide + line + 1);
    }
    db.exec(QStringLiteral("update edges set length=lengthCal where dprid=1"));
    db.exec(QStringLiteral("update edges set oneway=1 where dprid=1 and memo in (%1)")
                .arg(oneWay.join(QLatin1Char(','))));
    db.exec(QStringLiteral("update edges set oneway=1, Pcode1=Pcode2, Pcode2=Pcode1,"
                           " Pname1=Pname2, Pname2=Pname1 where dprid=1 and oneway=0 and"
                           " memo in (%1)")
                .arg(reversed.join(QLatin1Char(','))));
}

// The start and end at two opposite corners of the grid (the points of the least and the largest
// Px - Py): the one-way streets make that route longer than it would be two-way (29,879 m
// against 29,503 m as the import stores the grid now).
void setOsmEnds(Database& db) {
    db.exec(QStringLiteral(
        "update points set isbegin=(id=(select id from points where dprid=1 order by Px-Py,"
        " id limit 1)), isend=(id=(select id from points where dprid=1 order by Px-Py desc,"
        " id limit 1)) where dprid=1"));
}

RandomGraph makeShape(int shape) {
    if (shape == OsmDriving)
        return {}; // imported, see storeOsmDriving()
    if (shape == Road)
        for (quint32 seed = 11;; ++seed) {
            RandomGraph g = makeGridGraph(RoadSide, 1, seed);
            if (reachesEnd(g))
                return g;
        }
    return makeRandomGraph(GeometricPoints, 5 * GeometricPoints, 7 + quint32(GeometricPoints));
}

ServerGraph& graph(int shape) {
    auto& g = graphs[shape];
    if (g)
        return *g;
    // A graph not made in full is made again by the next benchmark.
    struct Unmade {
        std::unique_ptr<ServerGraph>& graph;
        bool made = false;
        ~Unmade() {
            if (!made)
                graph.reset();
        }
    } unmade{g};
    const QString name = QStringLiteral("lumbrel_bench_%1").arg(shape);
    const RandomGraph shaped = makeShape(shape);
    g = std::make_unique<ServerGraph>();
    g->points = int(shaped.xy.size());
    g->edges = int(shaped.edges.size());
    g->directed = shape == OsmDriving;
    // A database a run before left with the same graph is searched again: storing it a row a
    // round trip takes minutes.
    bool stored = false;
    {
        Database admin(serverAddress());
        admin.open();
        DataSet query(admin);
        query.open(QStringLiteral("select count(*) as n from pg_database where datname=?"), {name});
        if (query.integer64(QStringLiteral("n")) > 0) {
            Database earlier(addressOf(name));
            earlier.open();
            DataSet rows(earlier);
            rows.open(QStringLiteral("select (select count(*) from points where dprid=1) as p,"
                                     " (select count(*) from edges where dprid=1) as e"));
            stored = shape == OsmDriving ? rows.integer64(QStringLiteral("e")) > 0
                                         : rows.integer64(QStringLiteral("p")) == g->points &&
                                               rows.integer64(QStringLiteral("e")) == g->edges;
        }
        if (!stored) {
            admin.exec(QStringLiteral("drop database if exists %1 with (force)").arg(name));
            admin.exec(QStringLiteral("create database %1").arg(name));
        }
    }
    g->db = std::make_unique<Database>(addressOf(name));
    Database& db = *g->db;
    db.open();
    if (!stored && shape == OsmDriving)
        storeOsmDriving(db);
    else if (!stored)
        storeGraph(db, shaped);
    if (shape == OsmDriving) {
        setOsmEnds(db);
        DataSet rows(db);
        rows.open(QStringLiteral("select (select count(*) from points where dprid=1) as p,"
                                 " (select count(*) from edges where dprid=1) as e,"
                                 " (select count(*) from edges where dprid=1 and oneway=1) as o"));
        g->points = int(rows.integer64(QStringLiteral("p")));
        g->edges = int(rows.integer64(QStringLiteral("e")));
        g->oneway = int(rows.integer64(QStringLiteral("o")));
    }
    // pgRouting numbers its vertices: the points' row ids, joined by their codes.
    db.exec(QStringLiteral("create extension if not exists pgrouting cascade"));
    db.exec(QStringLiteral(
        "create or replace view bench_routing as select e.id, a.id as source, b.id as target,"
        " e.length as cost, case when e.oneway = 1 then -1 else e.length end as reverse_cost"
        " from edges e"
        " join points a on a.dprid = e.dprid and a.Pcode = e.Pcode1"
        " join points b on b.dprid = e.dprid and b.Pcode = e.Pcode2"
        " where e.dprid = 1 and e.Relation = TRUE and e.length is not null"));
    db.exec(QStringLiteral("analyze"));
    DataSet query(db);
    query.open(QStringLiteral("select id from points where dprid=1 and isbegin=TRUE"));
    g->beginId = query.integer64(QStringLiteral("id"));
    query.open(QStringLiteral("select id from points where dprid=1 and isend=TRUE"));
    g->endId = query.integer64(QStringLiteral("id"));
    unmade.made = true;
    return *g;
}

WavePhases last; // of the last wave search

// The search command's Dijkstra: the project read from the server, then Boost's algorithm.
qint64 dijkstra(Database& db) {
    const ProjectGraph project = readProjectGraph(db, ProjectId::User, LengthMode::HandEntered);
    DataSet query(db);
    query.open(QStringLiteral("select Pcode from points where dprid=1 and isbegin=TRUE"));
    const int source = project.indexOf(query.text(QStringLiteral("Pcode")));
    query.open(QStringLiteral("select Pcode from points where dprid=1 and isend=TRUE"));
    const int target = project.indexOf(query.text(QStringLiteral("Pcode")));
    return dijkstraRoutes(project, source, target).distance[size_t(target)];
}

qint64 pgrDijkstra(ServerGraph& g) {
    DataSet query(*g.db);
    query.open(
        QStringLiteral(
            "select coalesce(sum(cost), 0) as total from pgr_dijkstra("
            "cast('select id, source, target, cost, reverse_cost from bench_routing' as text),"
            " cast(? as bigint), cast(? as bigint), cast(? as boolean))"),
        {g.beginId, g.endId, g.directed});
    return query.integer64(QStringLiteral("total"));
}

template <typename Run> void timed(benchmark::State& state, Run run) {
    try {
        ServerGraph& g = graph(int(state.range(0)));
        qint64 total = 0;
        for (auto _ : state)
            total = run(g);
        if (total != pgrDijkstra(g))
            state.SkipWithError("the totals disagree with pgr_dijkstra");
        state.counters["points"] = g.points;
        state.counters["edges"] = g.edges;
        state.counters["oneway"] = g.oneway;
        state.counters["total"] = double(total);
    } catch (const StoreError& error) {
        state.SkipWithError(error.message().toUtf8().constData());
    }
}

void BM_ServerWave(benchmark::State& state) {
    timed(state,
          [](ServerGraph& g) { return timedWaveSearch(*g.db, LengthMode::HandEntered, last); });
    state.counters["waves"] = last.iterations;
    state.counters["connected_ms"] = last.connected;
    state.counters["route_ms"] = last.route;
}

void BM_ServerDijkstra(benchmark::State& state) {
    timed(state, [](ServerGraph& g) { return dijkstra(*g.db); });
}

// The computed lengths' command on a project whose lengths are up to date, as every search in
// the computed mode runs it after the first.
void BM_ServerLengths(benchmark::State& state) {
    try {
        ServerGraph& g = graph(int(state.range(0)));
        DataSet walk(*g.db), update(*g.db);
        UpdateLengthCal(walk, update, ProjectId::User);
        for (auto _ : state)
            UpdateLengthCal(walk, update, ProjectId::User);
        state.counters["edges"] = g.edges;
    } catch (const StoreError& error) {
        state.SkipWithError(error.message().toUtf8().constData());
    }
}

void BM_PgrDijkstra(benchmark::State& state) {
    timed(state, [](ServerGraph& g) { return pgrDijkstra(g); });
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (serverAddress().isEmpty()) {
        std::fprintf(stderr, "LUMBREL_BENCH_PG names no server (tools/pgserver.sh start)\n");
        return 1;
    }
    struct Timed {
        const char* name;
        void (*function)(benchmark::State&);
        int iterations;
    };
    const Timed runs[] = {{"BM_ServerWave", BM_ServerWave, 1},
                          {"BM_ServerDijkstra", BM_ServerDijkstra, 3},
                          {"BM_ServerLengths", BM_ServerLengths, 1},
                          {"BM_PgrDijkstra", BM_PgrDijkstra, 3}};
    for (const auto& [name, function, iterations] : runs)
        for (const int shape : {Road, Geometric, OsmDriving})
            benchmark::RegisterBenchmark(name, function)
                ->ArgNames({"shape"})
                ->Args({shape})
                ->Unit(benchmark::kMillisecond)
                ->Iterations(iterations)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true);
    return runBenchmarks(argc, argv, [] { graphs.clear(); });
}
