// Peak resident memory of the program with the large user project loaded: the real main window
// on the offscreen platform, 1,000 points and all 499,500 candidate edges generated, 5,000 of them
// connected, the drawing refreshed, then the edges editor opened and scrolled to its last row.
// Prints one JSON object: VmHWM and VmRSS in KiB after each stage, and the scroll's time.
#include "U_E.h"
#include "benchgraph.h"
#include "benchsupport.h"
#include "editorgrid.h"
#include "editormodel.h"
#include "generation.h"
#include "storeerror.h"
#include "tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QJsonObject result;
    auto stage = [&result](const char* name) {
        result.insert(QLatin1String(name),
                      QJsonObject{{QStringLiteral("peak_kib"), peakResidentKiB()},
                                  {QStringLiteral("rss_kib"), residentKiB()}});
    };
    try {
        WorkDir dir;
        SilentDialogs dialogs;
        TForm1 form(&dialogs);
        form.show();
        QApplication::processEvents();
        stage("started");

        Database& db = form.ADOConnection1;
        generatePoints(db, LargePoints);
        generateCandidateEdges(db);
        connectCandidates(db, makeRandomGraph(LargePoints, LargeConnected, 11));
        form.Button3Click();
        QApplication::processEvents();
        stage("generated_and_drawn");

        // The edges editor as its command opens it, but not modal.
        auto* editor = form.findChild<TF_E*>(QStringLiteral("F_E"));
        if (!editor)
            throw StoreError(QStringLiteral("no edges editor"));
        editor->LoadData();
        editor->show();
        QApplication::processEvents();
        stage("editor_opened");

        // To the last row as a user gets there: to the end of the grid, again and again while it
        // reads further rows.
        QElapsedTimer clock;
        clock.start();
        EditorGrid* grid = editor->grid();
        do {
            grid->scrollToBottom();
            QApplication::processEvents();
        } while (editor->model()->canFetchMore());
        grid->scrollToBottom();
        QApplication::processEvents();
        result.insert(QStringLiteral("scroll_s"), double(clock.nsecsElapsed()) / 1e9);
        result.insert(QStringLiteral("rows"), editor->model()->rowCount());
        stage("editor_scrolled_to_end");
        if (!dialogs.messages.isEmpty())
            result.insert(QStringLiteral("messages"), dialogs.messages.join(QLatin1Char(' ')));
    } catch (const StoreError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
    std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
    return 0;
}
