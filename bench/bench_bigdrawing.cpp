// Time and peak memory of a very large project: a GraphML file (tools/biggraphml.py writes one of
// 1,000,000 nodes and about 1,500,000 edges) imported as a new project through the main window on
// the offscreen platform, then, in a fresh process, the stored project opened. Each stage runs in
// a process of its own, so that each peak is its own.
//
//     bench_bigdrawing FILE.graphml                     both stages; prints one JSON object
//     bench_bigdrawing --import FILE.graphml STORE      the import alone, on the store STORE
//     bench_bigdrawing --open STORE                     the last project of STORE opened
//     bench_bigdrawing --stages STORE                   the same drawn directly, the resident
//                                                       memory after each stage of the drawing
#include "benchsupport.h"
#include "projectcatalog.h"
#include "storeerror.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The window's figures after `run` (which ends with a refresh of the drawing): the time from the
// start of `run` to the end of the drawing and to the first paint after it, the elements drawn,
// the peak and current resident memory, and the messages shown.
QJsonObject measured(const QString& store, const std::function<void(TForm1&)>& run) {
    SilentDialogs dialogs;
    TForm1 form(store, &dialogs);
    form.resize(1200, 800);
    form.show();
    QApplication::processEvents();
    const qint64 before = peakResidentKiB();
    QElapsedTimer clock;
    double drawnAt = 0;
    QObject::connect(&form, &TForm1::refreshed,
                     [&] { drawnAt = double(clock.nsecsElapsed()) / 1e9; });
    clock.start();
    run(form);
    auto* view = form.findChild<QGraphicsView*>(QStringLiteral("ScrollBox1"));
    view->viewport()->repaint();
    QApplication::processEvents();
    const double paintedAt = double(clock.nsecsElapsed()) / 1e9;
    // A hint under the pointer: the place index must be there.
    const QString hint = form.drawing().hintAt(form.drawing().drawnBounds().center());
    return {{QStringLiteral("drawn_s"), drawnAt},
            {QStringLiteral("painted_s"), paintedAt},
            {QStringLiteral("items"), double(form.drawing().items().size())},
            {QStringLiteral("peak_before_kib"), before},
            {QStringLiteral("peak_kib"), peakResidentKiB()},
            {QStringLiteral("rss_kib"), residentKiB()},
            {QStringLiteral("messages"), dialogs.messages.join(QLatin1Char(' '))}};
}

// The newest project of the window's store.
ProjectId newestProject(TForm1& form) {
    const std::vector<ProjectInfo> projects = listProjects(form.ADOConnection1);
    const auto newest =
        std::max_element(projects.begin(), projects.end(),
                         [](const auto& a, const auto& b) { return a.id.value() < b.id.value(); });
    return newest->id;
}

// The newest project drawn without the window's commands, the resident memory taken as each stage
// of the drawing ends and after the first paint, where the paint's copy of the elements is made.
QJsonObject stagesOf(const QString& store) {
    SilentDialogs dialogs;
    TForm1 form(store, &dialogs);
    form.resize(1200, 800);
    form.show();
    QApplication::processEvents();
    QJsonObject result{{QStringLiteral("started_kib"), residentKiB()}};
    const char* names[] = {"points_kib", "edges_kib", "index_kib"};
    form.drawing().draw(form.ADOConnection1, newestProject(form), form.lengthMode(),
                        [&](DrawingStage stage, qint64 done, qint64 total) {
                            if (done == total)
                                result.insert(QLatin1String(names[int(stage)]), residentKiB());
                            return true;
                        });
    form.view().fitGraph();
    form.findChild<QGraphicsView*>(QStringLiteral("ScrollBox1"))->viewport()->repaint();
    result.insert(QStringLiteral("painted_kib"), residentKiB());
    result.insert(QStringLiteral("peak_kib"), peakResidentKiB());
    result.insert(QStringLiteral("items"), double(form.drawing().items().size()));
    return result;
}

int print(const QJsonObject& result) {
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}

// Runs this program with `arguments` and answers the JSON object it prints.
QJsonObject stage(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw StoreError(QStringLiteral("stage %1 failed").arg(arguments.join(QLatin1Char(' '))));
    return QJsonDocument::fromJson(child.readAllStandardOutput()).object();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    try {
        if (args.size() == 3 && args[0] == QLatin1String("--import"))
            return print(measured(args[2], [&](TForm1& form) { form.importFiles({args[1]}); }));
        if (args.size() == 2 && args[0] == QLatin1String("--open"))
            return print(
                measured(args[1], [](TForm1& form) { form.openProject(newestProject(form)); }));
        if (args.size() == 2 && args[0] == QLatin1String("--stages"))
            return print(stagesOf(args[1]));
        if (args.size() != 1) {
            std::fprintf(stderr, "usage: bench_bigdrawing FILE.graphml\n");
            return 2;
        }
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("big.mdb"));
        return print(
            {{QStringLiteral("import"), stage({QStringLiteral("--import"), args[0], store})},
             {QStringLiteral("open"), stage({QStringLiteral("--open"), store})}});
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
