// Pictures of the workspace around the main window's panel, saved into the folder given as the
// argument: the result dock with a route chosen, the find window, the status bar, and a grid of
// 4,900 points fitted to the window with its labels made room for. Run it on a display (or
// `xvfb-run -a`).
#include "drawinglayer.h"
#include "findpointdialog.h"
#include "projectrows.h"
#include "resultpanel.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"
#include "windowstatusbar.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTest>
#include <cstdio>

namespace {

void save(QWidget& widget, const QDir& folder, const char* name) {
    QTest::qWait(300);
    const QString file = folder.filePath(QString::fromLatin1(name));
    widget.grab().save(file);
    std::printf("%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    // The demonstration project searched by the wave and by Dijkstra, the first search chosen.
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    form.Button11Click();
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton6"))->click();
    form.Button11Click();
    form.resize(1400, 640);
    form.findChild<QAction*>(QStringLiteral("Results1"))->trigger();
    form.resultPanel().choose(0);
    QWidget* viewport = form.view().viewport();
    const QPoint over = form.view().mapFromScene(QPointF(320, 250));
    QMouseEvent move(QEvent::MouseMove, over, viewport->mapToGlobal(over), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    save(form, folder, "panel-results.png");

    // Find: a part of a name, the fourth match chosen.
    form.findChild<QAction*>(QStringLiteral("Find1"))->trigger();
    FindPointDialog* find = form.findDialog();
    find->textBox()->setText(QStringLiteral("站"));
    find->matchList()->setCurrentRow(3);
    save(*find, folder, "panel-find.png");
    save(form, folder, "panel-find-window.png");
    find->close();
    save(form.statusBarInfo(), folder, "panel-status.png");

    // A grid of 70 by 70 points 20 pixels apart in the user project, fitted.
    form.findChild<QAction*>(QStringLiteral("Results1"))->trigger();
    form.resize(971, 600);
    constexpr int Side = 70;
    ProjectRows rows;
    for (int i = 0; i < Side * Side; ++i)
        rows.points.push_back(
            {QStringLiteral("P%1").arg(i + 1), {}, {}, 20 + 20 * (i % Side), 20 + 20 * (i / Side)});
    for (int i = 0; i < Side * Side; ++i) {
        if (i % Side != Side - 1)
            rows.edges.push_back({i, i + 1, 20, {}, {}, {}});
        if (i + Side < Side * Side)
            rows.edges.push_back({i, i + Side, 20, {}, {}, {}});
    }
    replaceProject(form.ADOConnection1, ProjectId::User, rows);
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->click();
    form.Button3Click();
    form.view().fitGraph();
    save(form, folder, "panel-grid-fitted.png");
    std::printf("fitted: %d labels painted, %d left out\n", form.drawing().layer().labelsPainted(),
                form.drawing().layer().labelsHeldBack());
    form.findChild<QAction*>(QStringLiteral("ZoomIn1"))->trigger();
    form.findChild<QAction*>(QStringLiteral("ZoomIn1"))->trigger();
    form.findChild<QAction*>(QStringLiteral("ZoomIn1"))->trigger();
    save(form, folder, "panel-grid-closer.png");
    form.view().actualSize();
    save(form, folder, "panel-grid-100.png");
    return 0;
}
