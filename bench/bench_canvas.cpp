// Timing of the work on the drawing with a road-like graph of 28,000 points, on the offscreen
// platform: each mouse move of a dragged point, each zoom step and each pan step, with the paint
// that the event loop makes of it; and the drop that stores a dragged point.
#include "benchrun.h"
#include "benchsupport.h"
#include "canvaseditor.h"
#include "database.h"
#include "lengthcalc.h"
#include "storeerror.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsItem>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QUndoStack>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Columns = 200;
constexpr int Rows = 140; // 28,000 points
constexpr int Spacing = 30;

// A road-like graph: points on a jittered grid, each joined to its right and lower neighbour
// with probability 0.85, and now and then diagonally; about 1.8 edges per point.
struct RoadGraph {
    std::vector<QPoint> points;
    std::vector<std::pair<int, int>> edges;
};

RoadGraph makeRoadGraph(quint32 seed) {
    RoadGraph g;
    QRandomGenerator rng(seed);
    const auto index = [](int c, int r) { return r * Columns + c; };
    for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Columns; ++c)
            g.points.emplace_back(20 + c * Spacing + rng.bounded(-8, 9),
                                  20 + r * Spacing + rng.bounded(-8, 9));
    for (int r = 0; r < Rows; ++r) {
        for (int c = 0; c < Columns; ++c) {
            if (c + 1 < Columns && rng.bounded(100) < 85)
                g.edges.emplace_back(index(c, r), index(c + 1, r));
            if (r + 1 < Rows && rng.bounded(100) < 85)
                g.edges.emplace_back(index(c, r), index(c, r + 1));
            if (c + 1 < Columns && r + 1 < Rows && rng.bounded(100) < 6)
                g.edges.emplace_back(index(c, r), index(c + 1, r + 1));
        }
    }
    return g;
}

QString code(int i) {
    return QStringLiteral("P%1").arg(i + 1);
}

// The graph as the user project: its points, and only its connected edges with both lengths.
void storeRoadGraph(Database& db, const RoadGraph& g) {
    Transaction transaction(db);
    for (size_t i = 0; i < g.points.size(); ++i)
        db.exec(QStringLiteral("insert into points (dprid, Pcode, Pname, Px, Py) values (1, ?, ?,"
                               " ?, ?)"),
                {code(int(i)), code(int(i)), g.points[i].x(), g.points[i].y()});
    for (const auto& [a, b] : g.edges) {
        const QPoint p = g.points[size_t(a)];
        const QPoint q = g.points[size_t(b)];
        const int length = truncatedDistance(p.x(), p.y(), q.x(), q.y());
        db.exec(QStringLiteral("insert into edges (dprid, Ecode, Pcode1, Pcode2, Pname1, Pname2,"
                               " Relation, length, lengthCal) values (1, ?, ?, ?, ?, ?, TRUE, ?,"
                               " ?)"),
                {code(a) + code(b), code(a), code(b), code(a), code(b), length, length});
    }
    transaction.commit();
}

// Lets the event loop deliver what a change posted: the scene's update, the viewport's paint.
void settle() {
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// The main window with the road graph drawn, shown at 1,000 x 700; made once per process.
struct RoadWindow {
    WorkDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;
    RoadGraph graph = makeRoadGraph(28);
    double refreshSeconds = 0;

    RoadWindow() {
        form = std::make_unique<TForm1>(&dialogs);
        storeRoadGraph(form->ADOConnection1, graph);
        form->resize(1000, 700);
        form->show();
        settle();
        QElapsedTimer clock;
        clock.start();
        form->Button3Click();
        settle();
        refreshSeconds = double(clock.nsecsElapsed()) / 1e9;
    }

    TopologyView& view() { return form->view(); }
    // The point in the middle of the graph, and where it is.
    QString middleCode() const { return code((Rows / 2) * Columns + Columns / 2); }
    QPoint middle() const { return graph.points[size_t((Rows / 2) * Columns + Columns / 2)]; }

    // Arg 0: 100 %, centred on the middle point; arg 1: the whole graph in view (Ctrl + 0).
    void frame(int64_t whole) {
        if (whole != 0)
            view().fitGraph();
        else
            view().setTransform(QTransform());
        view().centerOn(middle());
        settle();
    }
};

std::unique_ptr<RoadWindow> theRoadWindow; // goes before the application does

RoadWindow& roadWindow() {
    if (!theRoadWindow)
        theRoadWindow = std::make_unique<RoadWindow>();
    return *theRoadWindow;
}

void sendMouse(QWidget* viewport, QEvent::Type type, const QPoint& pos, Qt::MouseButtons buttons) {
    QMouseEvent event(type, pos, viewport->mapToGlobal(pos), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void counters(benchmark::State& state, RoadWindow& window, const PaintCounter& paints) {
    state.counters["points"] = double(window.graph.points.size());
    state.counters["edges"] = double(window.graph.edges.size());
    state.counters["items"] = double(window.form->drawing().items().size());
    state.counters["zoom"] = window.view().zoom();
    state.counters["paints"] = paints.paints;
    state.counters["refresh_s"] = window.refreshSeconds;
    if (!window.dialogs.messages.isEmpty())
        state.SkipWithError(qPrintable(window.dialogs.messages.join(QLatin1Char(' '))));
    else if (paints.paints == 0)
        state.SkipWithError("nothing was painted");
}

// One mouse move of a dragged point: its circle, label and lines follow and are painted.
void BM_DragMove(benchmark::State& state) {
    RoadWindow& window = roadWindow();
    window.frame(state.range(0));
    QWidget* viewport = window.view().viewport();
    const QPoint start = window.view().mapFromScene(window.middle());
    PaintCounter paints;
    viewport->installEventFilter(&paints);
    sendMouse(viewport, QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    QElapsedTimer clock;
    qint64 moveNs = 0;
    for (auto _ : state) {
        ++step;
        const QPoint to = start + QPoint(8 + 4 * (step % 5), 6 + 3 * (step % 7));
        clock.start();
        sendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
        moveNs += clock.nsecsElapsed();
        settle();
    }
    // The part of each move spent on the items themselves, before the event loop paints.
    state.counters["move_ms"] = double(moveNs) / 1e6 / double(std::max(step, 1));
    // One point's circle repainted, and the whole canvas: the event loop's share of a move.
    clock.start();
    TopologyDrawing& drawing = window.form->drawing();
    drawing.scene()->update(drawing.findItem(window.middleCode())->sceneBoundingRect());
    settle();
    state.counters["repaint_one_ms"] = double(clock.nsecsElapsed()) / 1e6;
    clock.start();
    window.view().viewport()->repaint();
    state.counters["repaint_all_ms"] = double(clock.nsecsElapsed()) / 1e6;
    // Dropped where it was picked up: the store keeps its place.
    sendMouse(viewport, QEvent::MouseButtonRelease, start, Qt::NoButton);
    settle();
    viewport->removeEventFilter(&paints);
    counters(state, window, paints);
}

// One zoom step around the middle of the canvas, alternately in and out, painted.
void BM_ZoomStep(benchmark::State& state) {
    RoadWindow& window = roadWindow();
    window.frame(state.range(0));
    TopologyView& view = window.view();
    const QPointF centre = view.viewport()->rect().center();
    PaintCounter paints;
    view.viewport()->installEventFilter(&paints);
    bool in = true;
    for (auto _ : state) {
        view.zoomBy(in ? TopologyView::ZoomStep : 1 / TopologyView::ZoomStep, centre);
        in = !in;
        settle();
    }
    view.viewport()->removeEventFilter(&paints);
    counters(state, window, paints);
}

// One pan step of 30 x 20 pixels, alternately there and back, painted.
void BM_PanStep(benchmark::State& state) {
    RoadWindow& window = roadWindow();
    window.frame(state.range(0));
    TopologyView& view = window.view();
    PaintCounter paints;
    view.viewport()->installEventFilter(&paints);
    int sign = 1;
    for (auto _ : state) {
        view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 30 * sign);
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->value() + 20 * sign);
        sign = -sign;
        settle();
    }
    view.viewport()->removeEventFilter(&paints);
    counters(state, window, paints);
}

// The drop of a dragged point: Px/Py (and in the computed mode the lengths) stored in one
// transaction, the command put on the undo stack, the items concerned read back.
void BM_Drop(benchmark::State& state) {
    RoadWindow& window = roadWindow();
    window.frame(0);
    CanvasEditor& canvas = window.form->canvas();
    const QPoint at = window.middle();
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (!canvas.movePoint(window.middleCode(), at + QPoint(step % 2 ? 10 : 0, 0)))
            state.SkipWithError("the move was refused");
        settle();
    }
    canvas.movePoint(window.middleCode(), at);
    canvas.undoStack()->clear();
    PaintCounter none;
    none.paints = 1;
    counters(state, window, none);
}

} // namespace

BENCHMARK(BM_DragMove)
    ->ArgName("whole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(40)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ZoomStep)
    ->ArgName("whole")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// With the whole graph in view there is nothing to pan.
BENCHMARK(BM_PanStep)
    ->ArgName("whole")
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Drop)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv, [] { theRoadWindow.reset(); });
}
