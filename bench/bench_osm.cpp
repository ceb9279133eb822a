// Import of an OpenStreetMap extract: a generated street grid of 102,305 nodes written as OSM XML
// (and the same as PBF), read, made a graph for driving and stored as the user project. With
// "--memory", prints the peak resident memory of one such import instead.
#include "benchrun.h"
#include "benchsupport.h"
#include "database.h"
#include "graphfiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <osmium/io/pbf_output.hpp>
#include <osmium/io/reader.hpp>
#include <osmium/io/writer.hpp>
#include <osmium/io/xml_input.hpp>

namespace {

constexpr int Side = 185;      // streets each way; with a bend in every block 102,305 nodes
constexpr double Spacing = 85; // metres between streets
constexpr double Lat0 = 39.85; // south-west corner
constexpr double Lon0 = 116.25;

// Streets west to east and south to north crossing at jittered junctions, a bend node halfway
// along each block. Every fourth south-north street is a footway, every tenth west-east street a
// one-way primary road, the others residential.
QByteArray gridOsm() {
    QRandomGenerator random(2026);
    const auto jitter = [&random](double reach) {
        return (random.generateDouble() * 2 - 1) * reach;
    };
    const double perDegree = 6371008.8 * std::numbers::pi / 180;
    const double lonPerMetre = 1 / (perDegree * std::cos(Lat0 * std::numbers::pi / 180));
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n";
    qint64 nextId = 1;
    const auto node = [&](double east, double north) {
        const qint64 id = nextId++;
        out += "<node id=\"" + QByteArray::number(id) + "\" lat=\"" +
               QByteArray::number(Lat0 + north / perDegree, 'f', 7) + "\" lon=\"" +
               QByteArray::number(Lon0 + east * lonPerMetre, 'f', 7) + "\"/>\n";
        return id;
    };
    std::vector<double> east(size_t(Side) * Side), north(east.size());
    std::vector<qint64> junction(east.size());
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column) {
            const size_t at = size_t(row) * Side + size_t(column);
            east[at] = column * Spacing + jitter(10);
            north[at] = row * Spacing + jitter(10);
            junction[at] = node(east[at], north[at]);
        }
    // Each street's nodes: junctions with a bend between each two.
    std::vector<std::vector<qint64>> streets;
    for (const bool westEast : {true, false})
        for (int line = 0; line < Side; ++line) {
            std::vector<qint64> nodes;
            for (int k = 0; k < Side; ++k) {
                const size_t at =
                    westEast ? size_t(line) * Side + size_t(k) : size_t(k) * Side + size_t(line);
                if (k > 0) {
                    const size_t before = westEast ? at - 1 : at - Side;
                    nodes.push_back(node((east[at] + east[before]) / 2 + jitter(6),
                                         (north[at] + north[before]) / 2 + jitter(6)));
                }
                nodes.push_back(junction[at]);
            }
            streets.push_back(std::move(nodes));
        }
    for (size_t s = 0; s < streets.size(); ++s) {
        const bool westEast = s < size_t(Side);
        const int line = int(s % Side);
        out += "<way id=\"" + QByteArray::number(qint64(s) + 1) + "\">";
        for (const qint64 id : streets[s])
            out += "<nd ref=\"" + QByteArray::number(id) + "\"/>";
        QByteArray highway = "residential";
        if (!westEast && line % 4 == 0)
            highway = "footway";
        else if (westEast && line % 10 == 0)
            highway = "primary\"/><tag k=\"oneway\" v=\"yes";
        out += "<tag k=\"highway\" v=\"" + highway + "\"/><tag k=\"name\" v=\"街道" +
               QByteArray::number(qint64(s) + 1) + "\"/></way>\n";
    }
    out += "</osm>\n";
    return out;
}

QString gridFile(bool pbf) {
    static const QString xml = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("lumbrel-bench-grid.osm"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(gridOsm()) < 0)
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
