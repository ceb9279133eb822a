// Builds a graph on the canvas of the real main window with the mouse alone, from an empty user
// project, searches it, and saves a picture of the window after each step into the folder given
// as the argument. Run it on a display (or `xvfb-run -a`); the pictures in docs/ come from it.
#include "canvaseditor.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>

namespace {

// Answers as a user would, and shows the context menus for real, so that one can be pictured.
class WalkthroughDialogs final : public Dialogs {
public:
    ScriptedDialogs script;
    std::function<void(QMenu&)> onMenu;

    void message(QWidget* owner, const QString& text) override { script.message(owner, text); }
    bool confirm(QWidget* owner, const QString& text) override {
        return script.confirm(owner, text);
    }
    std::optional<QString> inputText(QWidget* owner, const QString& caption, const QString& prompt,
                                     const QString& value = {}) override {
        return script.inputText(owner, caption, prompt, value);
    }
    std::optional<int> chooseOption(QWidget* owner, const QString& text, const QStringList& options,
                                    int preset) override {
        return script.chooseOption(owner, text, options, preset);
    }
    std::optional<ProjectId> chooseProject(QWidget* owner, const std::vector<ProjectInfo>& projects,
                                           ProjectId current) override {
        return script.chooseProject(owner, projects, current);
    }
    std::optional<int> inputInteger(QWidget* owner, const QString& caption, const QString& prompt,
                                    int value) override {
        return script.inputInteger(owner, caption, prompt, value);
    }
    std::optional<PointText> editPointText(QWidget* owner, const QString& caption,
                                           const PointText& current) override {
        return script.editPointText(owner, caption, current);
    }
    std::optional<int> confirmWithFactor(QWidget* owner, const QString& text,
                                         const QList<int>& factors, int preset) override {
        return script.confirmWithFactor(owner, text, factors, preset);
    }
    std::optional<bool> confirmWithOption(QWidget* owner, const QString& text,
                                          const QString& option) override {
        return script.confirmWithOption(owner, text, option);
    }
    std::optional<int> confirmWithChoice(QWidget* owner, const QString& text,
                                         const QStringList& choices, int preset) override {
        return script.confirmWithChoice(owner, text, choices, preset);
    }
    int chooseMenu(QWidget* owner, const QList<MenuEntry>& entries,
                   const QPoint& globalPos) override {
        if (onMenu) {
            QMenu menu(owner);
            for (const MenuEntry& entry : entries)
                menu.addAction(entry.text)->setEnabled(entry.enabled);
            menu.popup(globalPos);
            QTest::qWait(200);
            onMenu(menu);
            menu.close();
        }
        return script.chooseMenu(owner, entries, globalPos);
    }
    void openDocument(const QString& path) override { script.openDocument(path); }
    QString openFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& start = {}) override {
        return script.openFileName(owner, caption, filter, start);
    }
    QString saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& start = {}) override {
        return script.saveFileName(owner, caption, filter, start);
    }
};

struct Walkthrough {
    QDir out;
    WalkthroughDialogs dialogs;
    TForm1 form{&dialogs};
    int shot = 0;

    QWidget* viewport() { return form.view().viewport(); }
    QPoint at(int x, int y) { return form.view().mapFromScene(QPointF(x, y)); }

    void picture(const char* name, QMenu* menu = nullptr) {
        QTest::qWait(100);
        QImage image = form.grab().toImage();
        if (menu) {
            QPainter painter(&image);
            painter.drawPixmap(form.mapFromGlobal(menu->pos()), menu->grab());
        }
        const QString file =
            out.filePath(QStringLiteral("canvas-%1-%2.png").arg(++shot).arg(QLatin1String(name)));
        image.save(file);
        std::printf("%s\n", qPrintable(file));
    }
    void doubleClick(const QPoint& pos) { QTest::mouseDClick(viewport(), Qt::LeftButton, {}, pos); }
    void press(const QPoint& pos, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, pos);
    }
    void move(const QPoint& pos) { QTest::mouseMove(viewport(), pos); }
    void release(const QPoint& pos, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, pos);
    }
    void connect(const QPoint& a, const QPoint& b, int length) {
        dialogs.script.integers.push_back(length);
        press(a, Qt::ShiftModifier);
        move((a + b) / 2);
        move(b);
        release(b, Qt::ShiftModifier);
    }
    void menu(const QPoint& pos, const QString& choice) {
        dialogs.script.menuChoices.push_back(choice);
        QContextMenuEvent event(QContextMenuEvent::Mouse, pos, viewport()->mapToGlobal(pos));
        QApplication::sendEvent(viewport(), &event);
    }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    TempWorkDir dir; // a fresh store, so the user project starts empty
    Walkthrough w;
    w.out = QDir(folder);
    w.form.show();
    if (!QTest::qWaitForWindowExposed(&w.form))
        return 1;
    w.picture("empty");

    // Five points, each by a double click on an empty place.
    const QPoint places[] = {{80, 220}, {260, 80}, {260, 360}, {500, 360}, {520, 150}};
    for (const QPoint& place : places)
        w.doubleClick(w.at(place.x(), place.y()));
    w.picture("points");

    // P5 dragged a little to the right, caught halfway.
    w.press(w.at(520, 150));
    w.move(w.at(560, 170));
    w.move(w.at(600, 180));
    w.picture("dragging");
    w.release(w.at(600, 180));

    // Edges by Shift + drag; the first one pictured before the button is let go.
    struct Link {
        int a, b, length;
    };
    const QPoint p[] = {w.at(80, 220), w.at(260, 80), w.at(260, 360), w.at(500, 360),
                        w.at(600, 180)};
    w.press(p[0], Qt::ShiftModifier);
    w.move((p[0] + p[2]) / 2);
    w.move(p[2] - QPoint(30, 20));
    w.picture("connecting");
    w.dialogs.script.integers.push_back(20);
    w.move(p[2]);
    w.release(p[2], Qt::ShiftModifier);
    const Link links[] = {{0, 1, 30}, {1, 4, 40}, {2, 3, 10}, {2, 4, 60}, {3, 4, 25}};
    for (const Link& link : links)
        w.connect(p[link.a], p[link.b], link.length);
    w.picture("connected");

    // Start and end from the points' menus; the first menu pictured.
    w.dialogs.onMenu = [&](QMenu& menu) { w.picture("menu", &menu); };
    w.menu(p[0], QStringLiteral("设为起点"));
    w.dialogs.onMenu = nullptr;
    w.menu(p[4], QStringLiteral("设为终点"));
    w.picture("start-end");

    QTest::mouseClick(w.form.findChild<QPushButton*>(QStringLiteral("Button11")), Qt::LeftButton);
    w.picture("route");
    std::printf("%s\n", qPrintable(w.dialogs.script.messages.join(QStringLiteral(" | "))));

    // Zoomed in twice around P3: lines keep their width on the screen.
    const QPoint zoomAt = w.at(260, 360);
    for (int i = 0; i < 2; ++i) {
        QWheelEvent wheel(zoomAt, w.viewport()->mapToGlobal(zoomAt), {}, {0, 120}, Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.viewport(), &wheel);
    }
    w.picture("zoomed");

    // Undo three times: the route's lengths stay, the end flag and two edges go.
    w.form.view().setFocus();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&w.form.view(), Qt::Key_Z, Qt::ControlModifier);
    w.form.view().fitGraph();
    w.picture("undone");
    return 0;
}
