// The wave search recorded iteration by iteration beside the same search not recorded, on the
// city road grid (bench/roadgrid.h) imported from GeoJSON, and the rebuilding of an iteration's
// state from the record (the work the player does when its slider moves). With "--pictures DIR",
// the player in the main window instead: three iterations of the demonstration project and of
// the city pictured into DIR, and the time from a move of the slider to the canvas repainted.
#include "benchrun.h"
#include "benchsupport.h"
#include "database.h"
#include "geojson.h"
#include "graphfiles.h"
#include "roadgrid.h"
#include "routereport.h"
#include "storeerror.h"
#include "tform1.h"
#include "topologyview.h"
#include "waveplayer.h"
#include "waverecorder.h"
#include "wavesearch.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QSlider>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// The city as the user project, searched from its first junction to its last.
struct City {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    qint64 points = 0;
    qint64 edges = 0;
};

std::unique_ptr<City> city;

City& theCity() {
    if (!city) {
        city = std::make_unique<City>();
        city->db = std::make_unique<Database>(city->dir.filePath(QStringLiteral("lumbrel.mdb")));
        city->db->open();
        const ImportedGraph graph =
            readGeoJson(roadGridGeoJson(CitySide, 2026), QStringLiteral("city.geojson"));
        storeImported(*city->db, graph);
        city->points = qint64(graph.rows.points.size());
        city->edges = qint64(graph.rows.edges.size());
        city->db->exec(QStringLiteral("update points set isbegin=(Pcode='P1') where dprid=1"));
        city->db->exec(QStringLiteral("update points set isend=(id=(select max(id) from points"
                                      " where dprid=1)) where dprid=1"));
    }
    return *city;
}

// The search as the command runs it after its connectivity check (reset, wave, route read back),
// recorded through `recorder` when there is one. Returns the total.
qint64 search(Database& db, WaveRecorder* recorder, int& iterations) {
    WaveSearch wave(db, ProjectId::User);
    if (!wave.findBegin() || !wave.findEnd())
        throw StoreError(QStringLiteral("no start or end"));
    wave.setObserver(recorder);
    const std::optional<RouteReport> report = wave.findRoute(LengthMode::HandEntered);
    if (!report)
        throw StoreError(QStringLiteral("no route"));
    iterations = wave.iterations();
    return report->total;
}

// Arg 0: not recorded, 1: recorded. The two run in turn in the same process, so their ratio is
// read from the same run.
void BM_CitySearch(benchmark::State& state) {
    City& c = theCity();
    const bool recorded = state.range(0) != 0;
    int iterations = 0;
    qint64 recordedIterations = 0;
    for (auto _ : state) {
        std::optional<WaveRecorder> recorder;
        if (recorded)
            recorder.emplace(*c.db, ProjectId::User);
        benchmark::DoNotOptimize(search(*c.db, recorder ? &*recorder : nullptr, iterations));
        if (recorder)
            recordedIterations = recorder->record().iterations();
    }
    state.counters["points"] = double(c.points);
    state.counters["edges"] = double(c.edges);
    state.counters["waves"] = iterations;
    if (recorded)
        state.counters["recorded"] = double(recordedIterations);
}

// Every iteration's state rebuilt from one record of the city's search: the median and the
// slowest, and the largest frontier met.
void BM_CityRebuild(benchmark::State& state) {
    City& c = theCity();
    WaveRecorder recorder(*c.db, ProjectId::User);
    int iterations = 0;
    search(*c.db, &recorder, iterations);
    const WaveRecord& record = recorder.record();
    std::vector<double> times;
    size_t frontier = 0;
    for (auto _ : state) {
        times.clear();
        for (int k = 0; k < record.iterations(); ++k) {
            QElapsedTimer clock;
            clock.start();
            const WaveState at = record.stateAt(k);
            times.push_back(double(clock.nsecsElapsed()) / 1e6);
            frontier = std::max(frontier, at.frontier.size());
        }
    }
    std::sort(times.begin(), times.end());
    state.counters["iterations"] = record.iterations();
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
    state.counters["largest_frontier"] = double(frontier);
}

// Runs the player from the menu, then pictures the window at three of its iterations as
// `name`-N.png in `folder`.
WavePlayer* pictureIterations(TForm1& form, const QString& folder, const QString& name) {
    form.findChild<QAction*>(QStringLiteral("WaveStep1"))->trigger();
    auto* player = form.findChild<WavePlayer*>();
    if (!player)
        return nullptr;
    QApplication::processEvents();
    form.view().fitGraph(); // into the canvas the player left
    const int last = player->record().iterations() - 1;
    for (const int k : {1, last / 3, last}) {
        player->findChild<QSlider*>(QStringLiteral("WaveSlider"))->setValue(k);
        QApplication::processEvents();
        form.grab().save(QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(k)));
    }
    return player;
}

int makePictures(const QString& folder) {
    WorkDir dir;
    SilentDialogs dialogs;
    TForm1 form(&dialogs);
    form.resize(1300, 900);
    form.show();
    QApplication::processEvents();
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    pictureIterations(form, folder, QStringLiteral("wave-demo"));

    form.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->click();
    storeImported(form.ADOConnection1,
                  readGeoJson(roadGridGeoJson(CitySide, 2026), QStringLiteral("city.geojson")));
    form.ADOConnection1.exec(
        QStringLiteral("update points set isbegin=(Pcode='P1') where dprid=1"));
    form.ADOConnection1.exec(QStringLiteral("update points set isend=(id=(select max(id) from"
                                            " points where dprid=1)) where dprid=1"));
    form.Button3Click();
    WavePlayer* player = pictureIterations(form, folder, QStringLiteral("wave-city"));
    if (!player)
        return 1;
    // A move of the slider to a random iteration until the canvas has been repainted.
    auto* slider = player->findChild<QSlider*>(QStringLiteral("WaveSlider"));
    auto* view = form.findChild<QGraphicsView*>(QStringLiteral("ScrollBox1"));
    QRandomGenerator rng(5);
    std::vector<double> times;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer clock;
        clock.start();
        slider->setValue(int(rng.bounded(player->record().iterations())));
        view->viewport()->repaint();
        times.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("city: %d iterations; slider move to repaint: median %.1f ms, max %.1f ms\n",
                player->record().iterations(), times[times.size() / 2], times.back());
    for (const QString& message : dialogs.messages)
        std::printf("%s\n", qPrintable(message));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) {
        QApplication app(argc, argv);
        return makePictures(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    for (const int recorded : {0, 1, 0, 1, 0, 1, 0, 1, 0, 1})
        benchmark::RegisterBenchmark("BM_CitySearch", BM_CitySearch)
            ->ArgNames({"recorded"})
            ->Arg(recorded)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    benchmark::RegisterBenchmark("BM_CityRebuild", BM_CityRebuild)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
    return runBenchmarks(argc, argv, [] { city.reset(); });
}
