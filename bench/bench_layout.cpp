// The layout of a graph without coordinates, and the memory of a very large import.
//
// Timed: forceDirectedLayout alone at 5,000 and 20,000 points, and a GraphML file of 20,000
// nodes without coordinates read (and laid out) as the import does. With "--window SIDE FOLDER",
// a street grid of SIDE x SIDE junctions without coordinates imported through the window's menu
// (timed, the progress window's labels printed, pictures in FOLDER). With "--write N FILE", writes
// a GraphML road grid of about N nodes with coordinates; with "--import FILE", reads and stores
// it as the import does and prints the peak resident memory (run each in its own process).
#include "benchrun.h"
#include "benchsupport.h"
#include "database.h"
#include "forcelayout.h"
#include "graphfiles.h"
#include "tform1.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QRandomGenerator>
#include <QScreen>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// A connected, sparse graph like a street network's: each point joined to one earlier point, and
// half of them to a second one; 1.5 edges a point.
std::vector<std::pair<int, int>> sparseGraph(int count) {
    QRandomGenerator random(17);
    std::vector<std::pair<int, int>> edges;
    for (int i = 1; i < count; ++i) {
        edges.emplace_back(static_cast<int>(random.bounded(std::max(1, i - 50), i)), i);
        if (i % 2 == 0)
            edges.emplace_back(static_cast<int>(random.bounded(i)), i);
    }
    return edges;
}

void BM_Layout(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const auto edges = sparseGraph(count);
    qint64 rounds = 0;
    for (auto _ : state) {
        const auto places = forceDirectedLayout(count, edges, [&](qint64 done, qint64) {
            rounds = done;
            return true;
        });
        benchmark::DoNotOptimize(places);
    }
    state.counters["points"] = count;
    state.counters["edges"] = double(edges.size());
    state.counters["rounds"] = double(rounds);
}

// A side x side street grid, each junction joined to the next either way.
std::vector<std::pair<int, int>> streetGrid(int side) {
    std::vector<std::pair<int, int>> edges;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c + 1 < side)
                edges.emplace_back(r * side + c, r * side + c + 1);
            if (r + 1 < side)
                edges.emplace_back(r * side + c, (r + 1) * side + c);
        }
    return edges;
}

QByteArray graphMlWithoutCoordinates(int count, const std::vector<std::pair<int, int>>& edges) {
    QByteArray text = "<?xml version=\"1.0\"?>\n<graphml><graph edgedefault=\"undirected\">\n";
    for (int i = 0; i < count; ++i)
        text += "<node id=\"n" + QByteArray::number(i) + "\"/>\n";
    for (const auto& [a, b] : edges)
        text += "<edge source=\"n" + QByteArray::number(a) + "\" target=\"n" +
                QByteArray::number(b) + "\"/>\n";
    return text + "</graph></graphml>\n";
}

void BM_ReadWithoutCoordinates(benchmark::State& state) {
    WorkDir dir;
    const QString file = dir.file(QStringLiteral("plain.graphml"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the graph");
    const int count = static_cast<int>(state.range(0));
    out.write(graphMlWithoutCoordinates(count, sparseGraph(count)));
    out.close();
    for (auto _ : state) {
        const auto graph = readGraphFile(file, [](ImportStage, qint64, qint64) { return true; });
        benchmark::DoNotOptimize(graph);
    }
    state.counters["points"] = double(state.range(0));
}

// A side x side street grid, about 100 pixels apart, every stretch joined.
int writeGrid(int count, const QString& fileName) {
    const int side = static_cast<int>(std::ceil(std::sqrt(double(count))));
    QFile out(fileName);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write("<?xml version=\"1.0\"?>\n<graphml xmlns=\"http://graphml.graphdrawing.org/xmlns\">\n"
              "<key id=\"x\" for=\"node\" attr.name=\"x\" attr.type=\"int\"/>\n"
              "<key id=\"y\" for=\"node\" attr.name=\"y\" attr.type=\"int\"/>\n"
              "<key id=\"length\" for=\"edge\" attr.name=\"length\" attr.type=\"int\"/>\n"
              "<graph id=\"G\" edgedefault=\"undirected\">\n");
    const auto id = [side](int r, int c) { return "P" + QByteArray::number(r * side + c + 1); };
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c)
            out.write("<node id=\"" + id(r, c) + "\"><data key=\"x\">" +
                      QByteArray::number(c * 100) + "</data><data key=\"y\">" +
                      QByteArray::number(r * 100) + "</data></node>\n");
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            if (c + 1 < side)
                out.write("<edge source=\"" + id(r, c) + "\" target=\"" + id(r, c + 1) +
                          "\"><data key=\"length\">100</data></edge>\n");
            if (r + 1 < side)
                out.write("<edge source=\"" + id(r, c) + "\" target=\"" + id(r + 1, c) +
                          "\"><data key=\"length\">100</data></edge>\n");
        }
    out.write("</graph>\n</graphml>\n");
    return out.error() == QFileDevice::NoError ? 0 : 1;
}

// A street grid of side x side junctions without coordinates imported through the window's menu:
// how long it took, whether the progress window showed and what it said; a picture of the screen
// while it showed and one of the window afterwards.
int importThroughWindow(int side, const QString& pictures) {
    WorkDir dir;
    const QString file = dir.file(QStringLiteral("grid.graphml"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(graphMlWithoutCoordinates(side * side, streetGrid(side)));
    }
    SilentDialogs dialogs;
    dialogs.files = {file, QDir(pictures).filePath(QStringLiteral("layout-drawing.png"))};
    TForm1 form(&dialogs);
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    QStringList labels;
    int shots = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = form.findChild<QProgressDialog*>(QStringLiteral("CountedProgress"));
        if (!dialog || !dialog->isVisible())
            return;
        const QString label = dialog->labelText() + QStringLiteral(" ") +
                              QString::number(dialog->value() / 10) + QStringLiteral(" %");
        labels << label;
        if (!labels.back().startsWith(QStringLiteral("正在排布")) || shots > 0)
            return;
        ++shots;
        dialog->grab().save(QDir(pictures).filePath(QStringLiteral("layout-progress.png")));
    });
    watch.start(250);
    QElapsedTimer clock;
    clock.start();
    form.findChild<QAction*>(QStringLiteral("Import1"))->trigger();
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    watch.stop();
    QApplication::processEvents();
    form.grab().save(QDir(pictures).filePath(QStringLiteral("layout-imported.png")));
    form.findChild<QAction*>(QStringLiteral("ExportPicture1"))->trigger();
    std::printf("import through the window: %.2f s\n", seconds);
    labels.removeDuplicates();
    for (const QString& label : labels)
        std::printf("  progress: %s\n", qPrintable(label));
    for (const QString& message : dialogs.messages)
        std::printf("  message: %s\n", qPrintable(message));
    return 0;
}

int importAndMeasure(const QString& fileName) {
    WorkDir dir;
    Database db;
    db.open();
    // The longest the program would go unpainted: the time between two reports.
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0, longest = 0;
    const auto graph = readGraphFile(fileName, [&](ImportStage, qint64, qint64) {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
        return true;
    });
    const double readSeconds = double(clock.elapsed()) / 1000;
    const qint64 readKiB = peakResidentKiB();
    const bool stored = graph && storeImported(db, *graph);
    std::printf("{\"points\": %zu, \"edges\": %zu, \"stored\": %s, \"read_s\": %.2f, "
                "\"longest_between_reports_ms\": %lld, \"peak_after_read_kib\": %lld, "
                "\"peak_kib\": %lld}\n",
                graph ? graph->rows.points.size() : 0, graph ? graph->rows.edges.size() : 0,
                stored ? "true" : "false", readSeconds, static_cast<long long>(longest),
                static_cast<long long>(readKiB), static_cast<long long>(peakResidentKiB()));
    return stored ? 0 : 1;
}

} // namespace

BENCHMARK(BM_Layout)
    ->Arg(5000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ReadWithoutCoordinates)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 3 && std::strcmp(argv[1], "--window") == 0)
        return importThroughWindow(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc > 3 && std::strcmp(argv[1], "--write") == 0)
        return writeGrid(std::atoi(argv[2]), QString::fromLocal8Bit(argv[3]));
    if (argc > 2 && std::strcmp(argv[1], "--import") == 0)
        return importAndMeasure(QString::fromLocal8Bit(argv[2]));
    return runBenchmarks(argc, argv);
}
