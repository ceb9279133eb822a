// Drives the real main window's import (menu "导入…") on a large road grid, for reproductions that
// need another process beside the program (not a timing benchmark):
//
//   import_contention city SIDE FILE          writes a road grid of SIDE streets a way as GeoJSON
//   import_contention import FILE [CANCEL_MS]  imports FILE into ./lumbrel.mdb; with CANCEL_MS,
//                                              presses 取消 that long after the import began
//
// IMPORT_TIMES=N imports N times over in the same window.
//
// Prints the messages the program showed and how long the import took; exits 0 when the last
// message says the import succeeded or was cancelled.
#include "benchsupport.h"
#include "roadgrid.h"
#include "tform1.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <cstdio>

namespace {

int writeCity(int side, const QString& file) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return 1;
    out.write(roadGridGeoJson(side, 2026));
    return 0;
}

int runImport(const QString& file, int cancelMs) {
    SilentDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    if (cancelMs >= 0) {
        // The progress dialog's own cancel, as the button press gives it.
        auto* timer = new QTimer(&form);
        QObject::connect(timer, &QTimer::timeout, &form, [&form, &clock, cancelMs, timer] {
            if (clock.elapsed() < cancelMs)
                return;
            if (auto* progress = form.findChild<QProgressDialog*>()) {
                std::printf("cancel pressed at %lld ms\n", static_cast<long long>(clock.elapsed()));
                progress->cancel();
                timer->stop();
            }
        });
        timer->start(5);
    }
    const int times = qEnvironmentVariableIntValue("IMPORT_TIMES") > 0
                          ? qEnvironmentVariableIntValue("IMPORT_TIMES")
                          : 1;
    for (int i = 0; i < times; ++i) {
        dialogs.files = {file};
        clock.start();
        form.findChild<QAction*>(QStringLiteral("Import1"))->trigger();
        std::printf("import ended after %lld ms\n", static_cast<long long>(clock.elapsed()));
    }
    for (const QString& text : dialogs.messages)
        std::printf("message: %s\n", qPrintable(text));
    const QString last = dialogs.messages.value(dialogs.messages.size() - 1);
    return last.startsWith(QStringLiteral("已从")) || last.startsWith(QStringLiteral("导入已取消"))
               ? 0
               : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == QLatin1String("city"))
        return writeCity(args[2].toInt(), args[3]);
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("import"))
        return runImport(args[2], args.size() == 4 ? args[3].toInt() : -1);
    std::fprintf(stderr, "usage: import_contention city SIDE FILE | import FILE [CANCEL_MS]\n");
    return 2;
}
