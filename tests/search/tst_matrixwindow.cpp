// The all-pairs distances' window after Floyd or Johnson: its table, its CSV, a pair's route
// marked from it, and its place beside the main window.
#include "distancematrixwindow.h"
#include "lineitem.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QTableView>
#include <QTest>

class TestMatrixWindow : public QObject {
    Q_OBJECT

private slots:
    void matrixWindow();
    void matrixWindowPlace_data();
    void matrixWindowPlace();
};

void TestMatrixWindow::matrixWindow() {
    // Floyd on the demonstration project: the report, then the matrix window, its CSV, and a
    // double click that marks one pair's route alone.
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    const QRect screen = form.screen()->availableGeometry();
    form.setGeometry(screen.left(), screen.top(), screen.width() / 2, screen.height() / 2);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click();
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton9"))->click();
    // The window opens once the messages are answered, not behind them.
    bool windowWithMessages = false;
    dialogs.onMessage = [&](const QString&) {
        windowWithMessages = windowWithMessages || form.distanceMatrixWindow();
    };
    form.Button11Click();
    QVERIFY(!windowWithMessages);
    QVERIFY(dialogs.messages.last().startsWith(
        QStringLiteral("总长度：672\n\rP1--P4--P7--P10\n\rFloyd算法：")));
    QVERIFY(dialogs.messages.last().endsWith(QStringLiteral("处理 12 个质点")));
    DistanceMatrixWindow* window = form.distanceMatrixWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("全源最短路"));
    // Beside the main window, where the screen has room for it.
    QVERIFY(!window->frameGeometry().intersects(form.frameGeometry()));
    QVERIFY(screen.contains(window->frameGeometry()));
    const DistanceMatrixModel& model = window->model();
    QCOMPARE(model.rowCount(), 12);
    QCOMPARE(model.headerData(9, Qt::Horizontal).toString(), QStringLiteral("P10"));
    QCOMPARE(model.data(model.index(0, 9)).toLongLong(), 672);
    QCOMPARE(model.data(model.index(9, 0)).toLongLong(), 672);
    QCOMPARE(model.data(model.index(3, 3)).toLongLong(), 0);

    QVERIFY(window->saveCsv(dir.file(QStringLiteral("m.csv"))));
    QFile csv(dir.file(QStringLiteral("m.csv")));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QStringList rows = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 14); // headings, 12 rows, the empty text after the last break
    QVERIFY(rows[0].startsWith(QStringLiteral(",P1,P2,P3,")));
    QCOMPARE(rows[1].section(QLatin1Char(','), 0, 1), QStringLiteral("P1,0"));
    QCOMPARE(rows[1].section(QLatin1Char(','), 10, 10), QStringLiteral("672"));
    QVERIFY(!window->saveCsv(dir.file(QStringLiteral("none/m.csv"))));
    QVERIFY(dialogs.messages.last().startsWith(QStringLiteral("不能写入文件")));

    // P2 to P5 over their own edge; the start-end route goes back to the drawn width.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTableView* table = window->table();
    table->scrollTo(model.index(1, 4));
    const QPoint cell = table->visualRect(model.index(1, 4)).center();
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                      cell); // the press a double click ends
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    QCOMPARE(form.drawing().findLine(QStringLiteral("P2P5"))->LineWidth(), 4);
    QCOMPARE(form.drawing().findLine(QStringLiteral("P1P4"))->LineWidth(), 2);
    // The pair's total and route show in the window too.
    auto* pair = window->findChild<QLineEdit*>(QStringLiteral("pairLine"));
    QVERIFY(pair);
    QCOMPARE(pair->text(), QStringLiteral("P2 到 P5 的总长度：%1，路线：P2--P5")
                               .arg(model.data(model.index(1, 4)).toLongLong()));

    // A copy of a selection: its rows and columns under their headings.
    QCOMPARE(model.text(QLatin1Char('\t'), {0}, {0, 1}).split(QLatin1Char('\n'))[1],
             QStringLiteral("P1\t0\t194"));
}

void TestMatrixWindow::matrixWindowPlace_data() {
    QTest::addColumn<QRect>("main");
    QTest::addColumn<QRect>("place"); // for a window of 640 by 420 on a screen of 1400 by 900

    QTest::newRow("room on the right") << QRect(100, 50, 600, 500) << QRect(700, 50, 640, 420);
    QTest::newRow("room on the left only") << QRect(700, 50, 600, 500) << QRect(60, 50, 640, 420);
    QTest::newRow("narrowed on the wider side")
        << QRect(400, 50, 650, 500) << QRect(0, 50, 400, 420);
    QTest::newRow("no room beside: below it, lower")
        << QRect(226, 50, 979, 500) << QRect(226, 550, 640, 350);
    // Below it there is room for four rows only: whole, over the panel, clear of the middle.
    QTest::newRow("no room beside, little below: the screen's right edge")
        << QRect(226, 116, 979, 552) << QRect(760, 116, 640, 420);
    QTest::newRow("room above only") << QRect(226, 300, 979, 580) << QRect(226, 0, 640, 300);
    QTest::newRow("no room: the screen's right edge, over the panel")
        << QRect(0, 0, 1300, 850) << QRect(760, 0, 640, 420);
    QTest::newRow("kept on the screen") << QRect(100, 700, 600, 150) << QRect(700, 480, 640, 420);
}

void TestMatrixWindow::matrixWindowPlace() {
    QFETCH(QRect, main);
    QFETCH(QRect, place);
    QCOMPARE(besideMainWindow(main, QSize(640, 420), QRect(0, 0, 1400, 900)), place);
}

QTEST_MAIN(TestMatrixWindow)
#include "tst_matrixwindow.moc"
