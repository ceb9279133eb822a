// Import and export at the size of real data, and the drawing of a city: a generated road grid
// of about 28,000 junctions imported from GeoJSON, GraphML of 10,000 points and 50,000 edges
// written and read back, the city's refresh (drawn and painted, fitted to the window), hover
// look-ups on it. With "--memory", prints the program's peak memory with the city drawn instead.
#include "benchgraph.h"
#include "benchrun.h"
#include "benchsupport.h"
#include "database.h"
#include "geojson.h"
#include "graphfiles.h"
#include "roadgrid.h"
#include "storeerror.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

QString cityFile() {
    static const QString name = [] {
        const QString file = QDir::temp().filePath(QStringLiteral("lumbrel-bench-city.geojson"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the city");
        out.write(roadGridGeoJson(CitySide, 2026));
        return file;
    }();
    return name;
}

// The GeoJSON road grid read and stored as the user project.
void BM_ImportCity(benchmark::State& state) {
    WorkDir dir;
    Database db;
    db.open();
    const QString file = cityFile();
    qint64 points = 0, edges = 0;
    for (auto _ : state) {
        const ImportedGraph graph = readGeoJson(file);
        storeImported(db, graph);
        points = qint64(graph.rows.points.size());
        edges = qint64(graph.rows.edges.size());
    }
    state.counters["points"] = double(points);
    state.counters["edges"] = double(edges);
}

// A random geometric graph of 10,000 points and 50,000 edges, as the user project.
struct BigProject {
    WorkDir dir;
    Database db;
    BigProject() {
        db.open();
        storeGraph(db, makeRandomGraph(10000, 50000, 12));
    }
};

void BM_ExportGraphMl(benchmark::State& state) {
    BigProject project;
    const QString file = project.dir.file(QStringLiteral("big.graphml"));
    for (auto _ : state)
        exportProject(project.db, ProjectId::User, file);
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}

void BM_ImportGraphMl(benchmark::State& state) {
    BigProject project;
    const QString file = project.dir.file(QStringLiteral("big.graphml"));
    exportProject(project.db, ProjectId::User, file);
    for (auto _ : state) {
        const ImportedGraph graph = *readGraphFile(file);
        storeImported(project.db, graph);
    }
}

// The main window with the city imported and drawn, fitted to the window.
struct CityWindow {
    WorkDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;

    CityWindow() {
        form = std::make_unique<TForm1>(&dialogs);
        form->show();
        storeImported(form->ADOConnection1, readGeoJson(cityFile()));
        form->Button3Click();
        QApplication::processEvents();
    }
    QGraphicsView* view() const {
        return form->findChild<QGraphicsView*>(QStringLiteral("ScrollBox1"));
    }
};

// Refresh of the city: cleared, drawn from the store, painted in the fitted view.
void BM_RefreshCity(benchmark::State& state) {
    CityWindow window;
    double clearMs = 0, drawMs = 0, paintMs = 0;
    QElapsedTimer clock;
    for (auto _ : state) {
        // The refresh clears first; timed apart, then the rest of the refresh, then the paint.
        clock.start();
        window.form->drawing().clear();
        clearMs += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        window.form->Button3Click();
        drawMs += double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        window.view()->viewport()->repaint();
        paintMs += double(clock.nsecsElapsed()) / 1e6;
    }
    const double n = double(state.iterations());
    state.counters["clear_ms"] = clearMs / n;
    state.counters["draw_ms"] = drawMs / n;
    state.counters["paint_ms"] = paintMs / n;
    state.counters["items"] = double(window.form->drawing().items().size());
    if (!window.dialogs.messages.isEmpty())
        state.SkipWithError(qPrintable(window.dialogs.messages.join(QLatin1Char(' '))));
}

// The hint under the pointer at random places of the city (per look-up), and the first look-up
// after the refresh apart.
void BM_HoverCity(benchmark::State& state) {
    CityWindow window;
    const QRectF rect = window.form->drawing().scene()->sceneRect();
    QRandomGenerator random(5);
    // The first look-up after a refresh files every element by place; timed apart.
    QElapsedTimer clock;
    clock.start();
    window.form->drawing().hintAt(rect.center());
    state.counters["first_ms"] = double(clock.nsecsElapsed()) / 1e6;
    int found = 0;
    for (auto _ : state) {
        const QPointF at(rect.left() + random.generateDouble() * rect.width(),
                         rect.top() + random.generateDouble() * rect.height());
        found += !window.form->drawing().hintAt(at).isEmpty();
    }
    state.counters["hits"] = found;
}

// Peak memory with the city imported through the window, drawn, fitted and painted.
int measureMemory() {
    QJsonObject result;
    const auto stage = [&result](const char* name) {
        result.insert(QLatin1String(name),
                      QJsonObject{{QStringLiteral("peak_kib"), peakResidentKiB()},
                                  {QStringLiteral("rss_kib"), residentKiB()}});
    };
    try {
        const QString file = cityFile();
        stage("started");
        // Through the menu, as a user imports.
        SilentDialogs dialogs;
        dialogs.files = {file};
        WorkDir dir;
        auto form = std::make_unique<TForm1>(&dialogs);
        form->resize(1200, 800);
        form->show();
        QApplication::processEvents();
        stage("window_shown");
        QElapsedTimer clock;
        clock.start();
        {
            const ImportedGraph graph = readGeoJson(file);
            stage("read");
            storeImported(form->ADOConnection1, graph);
        }
        stage("stored");
        form->Button3Click();
        QApplication::processEvents();
        stage("drawn_once");
        form->findChild<QAction*>(QStringLiteral("Import1"))->trigger();
        stage("imported_before_paint");
        QApplication::processEvents();
        result.insert(QStringLiteral("import_and_draw_s"), double(clock.nsecsElapsed()) / 1e9);
        stage("imported_and_drawn");
        auto* view = form->findChild<QGraphicsView*>(QStringLiteral("ScrollBox1"));
        for (int i = 0; i < 5; ++i) {
            view->viewport()->repaint();
            QApplication::processEvents();
        }
        clock.restart();
        view->viewport()->repaint();
        result.insert(QStringLiteral("paint_s"), double(clock.nsecsElapsed()) / 1e9);
        stage("painted");
        result.insert(QStringLiteral("items"), double(form->drawing().items().size()));
        result.insert(QStringLiteral("messages"), dialogs.messages.join(QLatin1Char(' ')));
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// For the pictures of the documentation: a road grid of 900 junctions imported through the menu,
// its north-west and south-east corners made start and end (as the pickers would), searched,
// and the route exported as PNG and SVG; the project as GraphML, flags included, for importing
// by hand; the window itself.
int makePictures(const QString& folder) {
    WorkDir dir;
    const QString roads = QDir(folder).filePath(QStringLiteral("roads.geojson"));
    QFile out(roads);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(roadGridGeoJson(30, 7));
    out.close();
    SilentDialogs dialogs;
    dialogs.files = {roads, QDir(folder).filePath(QStringLiteral("roads-route.png")),
                     QDir(folder).filePath(QStringLiteral("roads-route.svg")),
                     QDir(folder).filePath(QStringLiteral("roads-flagged.graphml"))};
    TForm1 form(&dialogs);
    form.resize(971, 700);
    form.show();
    form.findChild<QAction*>(QStringLiteral("Import1"))->trigger();
    Database& db = form.ADOConnection1;
    db.exec(QStringLiteral("update points set isbegin=TRUE where dprid=1 and Pcode='P1'"));
    db.exec(QStringLiteral("update points set isend=TRUE where dprid=1 and id=(select max(id) "
                           "from points where dprid=1)"));
    form.Button3Click();
    form.Button11Click();
    QApplication::processEvents();
    form.findChild<QAction*>(QStringLiteral("ExportPicture1"))->trigger();
    form.findChild<QAction*>(QStringLiteral("ExportPicture1"))->trigger();
    form.findChild<QAction*>(QStringLiteral("Export1"))->trigger();
    form.grab().save(QDir(folder).filePath(QStringLiteral("roads-window.png")));
    for (const QString& message : dialogs.messages)
        std::printf("%s\n", qPrintable(message));
    return 0;
}

} // namespace

BENCHMARK(BM_ImportCity)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ExportGraphMl)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_ImportGraphMl)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_RefreshCity)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->Iterations(1)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_HoverCity)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(3)
    ->Iterations(1000)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--memory") == 0)
        return measureMemory();
    if (argc > 2 && std::strcmp(argv[1], "--pictures") == 0)
        return makePictures(QString::fromLocal8Bit(argv[2]));
    return runBenchmarks(argc, argv);
}
