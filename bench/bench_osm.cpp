// Import of an OpenStreetMap extract: a generated street grid of 102,305 nodes written as OSM XML
// (bench/roadgrid.h; and the same as PBF), read, made a graph for driving and stored as the user
// project. With
// "--memory", prints the peak resident memory of one such import instead.
#include "benchrun.h"
#include "benchsupport.h"
#include "database.h"
#include "graphfiles.h"
#include "roadgrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/io/xml_input.hpp>

namespace {

QString gridFile(bool pbf) {
    static const QString xml = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("lumbrel-bench-grid.osm"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(roadGridOsm()) < 0)
            qFatal("cannot write the grid");
        return file;
    }();
    if (!pbf)
        return xml;
    static const QString converted = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("lumbrel-bench-grid.osm.pbf"));
        QFile::remove(file);
        osmium::io::Reader reader(osmium::io::File(QFile::encodeName(xml).toStdString()));
        osmium::io::Writer writer(osmium::io::File(QFile::encodeName(file).toStdString()));
        while (osmium::memory::Buffer buffer = reader.read())
            writer(std::move(buffer));
        writer.close();
        reader.close();
        return file;
    }();
    return converted;
}

// The grid read, made a graph of the roads for driving and stored as the user project.
void BM_ImportOsm(benchmark::State& state) {
    WorkDir dir;
    Database db;
    db.open();
    const QString file = gridFile(state.range(0) != 0);
    qint64 points = 0, edges = 0;
    for (auto _ : state) {
        const ImportedGraph graph = *readGraphFile(file);
        storeImported(db, graph);
        points = qint64(graph.rows.points.size());
        edges = qint64(graph.rows.edges.size());
    }
    state.counters["points"] = double(points);
    state.counters["edges"] = double(edges);
    state.counters["MB"] = double(QFile(file).size()) / 1e6;
}

// Peak memory of one import of the XML grid, in a process of its own.
int measureMemory() {
    const QString file = gridFile(false);
    const qint64 before = peakResidentKiB();
    WorkDir dir;
    Database db;
    db.open();
    QElapsedTimer timer;
    timer.start();
    const ImportedGraph graph = *readGraphFile(file);
    storeImported(db, graph);
    const double seconds = double(timer.elapsed()) / 1000;
    const QJsonObject result{{QStringLiteral("peak_before_kib"), before},
                             {QStringLiteral("peak_kib"), peakResidentKiB()},
                             {QStringLiteral("seconds"), seconds},
                             {QStringLiteral("points"), qint64(graph.rows.points.size())},
                             {QStringLiteral("edges"), qint64(graph.rows.edges.size())}};
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

} // namespace

BENCHMARK(BM_ImportOsm)->ArgName("pbf")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return measureMemory();
    return runBenchmarks(argc, argv);
}
