// Timing of the program's heavy commands outside the search, on the offscreen platform: the
// drawing's refresh, the computed lengths, generation, opening the edges editor and clearing the
// user project.
#include "U_E.h"
#include "benchgraph.h"
#include "benchrun.h"
#include "benchsupport.h"
#include "database.h"
#include "dataset.h"
#include "editorgrid.h"
#include "editormodel.h"
#include "generation.h"
#include "lengthcalc.h"
#include "storeerror.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QRadioButton>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Points = 1000;
constexpr int Connected = 5000;

// The main window on a store holding the random graph (1,000 points, 5,000 connected edges) as
// the user project, shown, in the length mode asked for.
struct GraphWindow {
    WorkDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;

    explicit GraphWindow(bool handEntered) {
        form = std::make_unique<TForm1>(&dialogs);
        storeGraph(form->ADOConnection1, makeRandomGraph(Points, Connected, 7 + Points));
        form->show();
        const char* mode = handEntered ? "RadioButton4" : "RadioButton3";
        form->findChild<QRadioButton*>(QString::fromLatin1(mode))->setChecked(true);
        form->Button3Click();
        QApplication::processEvents();
    }
};

// The drawing's refresh: cleared, lengths recomputed in the computed mode, drawn, painted.
void BM_Refresh(benchmark::State& state) {
    GraphWindow window(state.range(0) != 0);
    for (auto _ : state) {
        window.form->Button3Click();
        QApplication::processEvents();
    }
    state.counters["items"] = double(window.form->drawing().items().size());
    if (!window.dialogs.messages.isEmpty())
        state.SkipWithError(qPrintable(window.dialogs.messages.join(QLatin1Char(' '))));
}

void BM_UpdateLengthCal(benchmark::State& state) {
    WorkDir dir;
    Database db(dir.file(QStringLiteral("lumbrel.mdb")));
    db.open();
    storeGraph(db, makeRandomGraph(Points, Connected, 7 + Points));
    DataSet walk(db), update(db);
    // Arg 1: every length is written (as after the points have moved); arg 0: every length
    // already holds its value (as on a refresh with nothing changed).
    const bool written = state.range(0) == 1;
    UpdateLengthCal(walk, update, ProjectId::User);
    for (auto _ : state) {
        if (written) {
            state.PauseTiming();
            db.exec(QStringLiteral("update edges set lengthCal=NULL"));
            state.ResumeTiming();
        }
        UpdateLengthCal(walk, update, ProjectId::User);
    }
}

// Point generation, then candidate-edge generation, on a fresh store each repetition; each part's
// own time as counters.
void BM_Generation(benchmark::State& state) {
    WorkDir dir;
    Database db(dir.file(QStringLiteral("lumbrel.mdb")));
    db.open();
    QElapsedTimer clock;
    double pointsSeconds = 0, edgesSeconds = 0;
    for (auto _ : state) {
        clock.start();
        generatePoints(db, Points);
        pointsSeconds = double(clock.nsecsElapsed()) / 1e9;
        clock.start();
        generateCandidateEdges(db);
        edgesSeconds = double(clock.nsecsElapsed()) / 1e9;
    }
    state.counters["points_s"] = pointsSeconds;
    state.counters["edges_s"] = edgesSeconds;
}

// Opening the edges editor on the large user project: a new window each repetition (as at the
// program's start, hidden), then LoadData and shown until its first rows are painted.
void BM_OpenEdgesEditor(benchmark::State& state) {
    Database db(largeProjectTemplate());
    db.open();
    TF_E editor(db, [] { return ProjectId::User; });
    PaintCounter counter;
    editor.grid()->viewport()->installEventFilter(&counter);
    for (auto _ : state) {
        editor.LoadData();
        editor.show();
        QApplication::processEvents();
    }
    state.counters["rows"] = editor.model()->rowCount();
    state.counters["grid_paints"] = counter.paints;
    if (counter.paints == 0)
        state.SkipWithError("the grid was not painted");
    editor.hide();
}

// Clearing the large user project through the window, on a fresh copy of it each repetition.
void BM_Clear(benchmark::State& state) {
    WorkDir dir;
    copyLargeProject(dir.file(QStringLiteral("lumbrel.mdb")));
    SilentDialogs dialogs;
    TForm1 form(&dialogs);
    for (auto _ : state)
        form.Button4Click();
    if (!dialogs.messages.isEmpty())
        state.SkipWithError(qPrintable(dialogs.messages.join(QLatin1Char(' '))));
}

} // namespace

BENCHMARK(BM_Refresh)
    ->ArgName("hand")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UpdateLengthCal)
    ->ArgName("written")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Generation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_OpenEdgesEditor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Clear)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
