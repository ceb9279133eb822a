// A new user's graph built and searched through the real windows, as a person would do it.
#include "dataset.h"
#include "editorgrid.h"
#include "editormodel.h"
#include "editorwindow.h"
#include "lineitem.h"
#include "picker.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Clicks the main window's button `button` and, while the modal window `window` that it opens is
// shown, runs `act` on it. Returns whether that window opened and `act` passed; a window still
// open after `act` is closed by its close box, so that a failing step cannot hang the test.
bool withModal(TForm1& form, const char* button, const char* window,
               const std::function<void(EditorWindow&)>& act) {
    bool opened = false;
    QObject context;
    std::function<void()> poll = [&] {
        auto* editor = qobject_cast<EditorWindow*>(QApplication::activeModalWidget());
        if (!editor || editor->objectName() != QLatin1String(window)) {
            QTimer::singleShot(5, &context, poll); // generation may come first
            return;
        }
        opened = true;
        act(*editor);
        if (editor->isVisible())
            editor->close();
    };
    QTimer::singleShot(0, &context, poll);
    QTest::mouseClick(form.findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
    return opened && !QTest::currentTestFailed();
}

QRect cellRect(EditorWindow& editor, int row, const char* field) {
    const EditorModel& model = *editor.model();
    return editor.grid()->visualRect(model.index(row, model.columnOf(QLatin1String(field))));
}

void clickCell(EditorWindow& editor, int row, const char* field) {
    QTest::mouseClick(editor.grid()->viewport(), Qt::LeftButton, {},
                      cellRect(editor, row, field).center());
}

// Keys go where the keyboard would send them: the window's focus, the grid or its open cell.
void press(EditorWindow& editor, Qt::Key key) {
    QTest::keyClick(editor.focusWidget(), key);
    QCoreApplication::processEvents();
}

// Clicks a cell, types `digits` into it (the first key opens the cell) and ends with Return.
void typeInto(EditorWindow& editor, int row, const char* field, const char* digits) {
    clickCell(editor, row, field);
    for (const char* key = digits; *key; ++key)
        QTest::keyClick(editor.focusWidget(), *key);
    press(editor, Qt::Key_Return);
}

int placedPoints(Database& db) {
    DataSet query(db);
    query.open(QStringLiteral("select count(*) as n from points where dprid=1 and Py is not null"));
    return query.integer(QStringLiteral("n"));
}

void save(EditorWindow& editor) {
    QTest::mouseClick(editor.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
}

struct Edge {
    int row; // in the order of generation: P1P2, P1P3, P1P4, P1P5, P2P3, ...
    const char* code;
    const char* length;
};

} // namespace

class TestFlow : public QObject {
    Q_OBJECT

private slots:
    void newGraphSearchedThroughTheWindows();
};

void TestFlow::newGraphSearchedThroughTheWindows() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    dialogs.inputs.push_back(QStringLiteral("5"));
    TForm1 form(&dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));

    // Five points, typed row by row; moving down stores each row, "保存" the last one.
    const char* const coordinates[5][2] = {
        {"60", "160"}, {"220", "40"}, {"220", "280"}, {"400", "280"}, {"400", "100"}};
    const auto typePoints = [&](EditorWindow& points) {
        QCOMPARE(points.model()->rowCount(), 5);
        for (int row = 0; row < 5; ++row) {
            typeInto(points, row, "Px", coordinates[row][0]);
            typeInto(points, row, "Py", coordinates[row][1]);
            if (row < 4) {
                press(points, Qt::Key_Down);
                QCOMPARE(placedPoints(form.ADOConnection1), row + 1);
            }
        }
        save(points);
    };
    QVERIFY(withModal(form, "Button5", "F_P", typePoints));
    QCOMPARE(placedPoints(form.ADOConnection1), 5);
    QCOMPARE(dialogs.inputPrompts, QStringList{QStringLiteral("请输入总的质点个数")});

    // Six of the ten candidate edges. The route P1-P3-P4-P5 is 20 + 10 + 25 = 55; the
    // alternatives P1-P2-P5 (70) and P1-P3-P5 (80) are longer.
    const Edge edges[] = {{0, "P1P2", "30"}, {1, "P1P3", "20"}, {6, "P2P5", "40"},
                          {7, "P3P4", "10"}, {8, "P3P5", "60"}, {9, "P4P5", "25"}};
    const auto defineEdges = [&](EditorWindow& editor) {
        QCOMPARE(editor.model()->rowCount(), 10);
        for (const Edge& edge : edges) {
            QCOMPARE(editor.model()->value(edge.row, QStringLiteral("Ecode")).toString(),
                     QLatin1String(edge.code));
            clickCell(editor, edge.row, "Relation");
            typeInto(editor, edge.row, "length", edge.length);
            press(editor, Qt::Key_Down);
        }
        save(editor);
    };
    QVERIFY(withModal(form, "Button2", "F_E", defineEdges));

    // The start P1 and the end P5, each by a click on its flag cell.
    const auto pick = [](int row, const char* flag) {
        return [row, flag](EditorWindow& window) {
            clickCell(window, row, flag);
            QCOMPARE(static_cast<TPicker&>(window).pickedCode, QStringLiteral("P%1").arg(row + 1));
            save(window);
        };
    };
    QVERIFY(withModal(form, "Button9", "F_begin", pick(0, "isbegin")));
    QVERIFY(withModal(form, "Button10", "F_end", pick(4, "isend")));

    // The drawing shows the typed coordinates and the ticked edges only.
    const DrawnItem* p4 = form.drawing().findItem(QStringLiteral("P4"));
    QVERIFY(p4);
    QCOMPARE(p4->pos() + QPointF(5, 5), QPointF(400, 280));
    QVERIFY(!form.drawing().findLine(QStringLiteral("P1P4")));
    QVERIFY(dialogs.messages.isEmpty());

    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button11")), Qt::LeftButton);
    QCOMPARE(
        dialogs.messages,
        (QStringList{QStringLiteral("起点和终点检测到是连通的，点击确定后继续求解最短路。。。"),
                     QStringLiteral("OK"), QStringLiteral("总长度：55\n\rP1--P3--P4--P5")}));
    for (const Edge& edge : edges) {
        const LineItem* line = form.drawing().findLine(QLatin1String(edge.code));
        QVERIFY2(line, edge.code);
        const QString code = QLatin1String(edge.code);
        const bool onRoute = code == QLatin1String("P1P3") || code == QLatin1String("P3P4") ||
                             code == QLatin1String("P4P5");
        QCOMPARE(line->LineWidth(), onRoute ? 4 : 2);
        if (onRoute)
            QCOMPARE(line->LineColor(), QColor(255, 0, 0));
        else
            QVERIFY(line->LineColor() != QColor(255, 0, 0));
    }
}

QTEST_MAIN(TestFlow)
#include "tst_flow.moc"
