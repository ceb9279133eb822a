// The real dialogs: titles shown whole, long reports within the screen.
#include "dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

const QString MainTitle = QStringLiteral("拓扑图最短路径求解 V1.0（2026年12月）");

// Calls `look` with the next modal dialog once it shows, then closes that dialog; `show` is what
// opens it and waits for it.
void whileModal(const std::function<void()>& show, const std::function<void(QDialog&)>& look) {
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        look(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    show();
}

// "P1--P2--...--Pn" after the total, as the search reports it.
QString report(int points) {
    QStringList codes;
    for (int i = 1; i <= points; ++i)
        codes << QStringLiteral("P%1").arg(i);
    return QStringLiteral("总长度：%1\n\r").arg(points - 1) + codes.join(QStringLiteral("--"));
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void titleShownWhole_data();
    void titleShownWhole();
    void longTextWithinTheScreen_data();
    void longTextWithinTheScreen();
};

void TestDialogs::titleShownWhole_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");

    QTest::newRow("message") << "message" << MainTitle;
    QTest::newRow("confirmation") << "confirm" << MainTitle;
    // The caption is the only statement of the rule it names.
    QTest::newRow("text input") << "text" << QStringLiteral("总质点个数不能小于5个");
    QTest::newRow("number input") << "integer" << QStringLiteral("总质点个数不能小于5个");
}

void TestDialogs::titleShownWhole() {
    QFETCH(QString, kind);
    QFETCH(QString, title);

    QWidget owner;
    owner.setWindowTitle(MainTitle);
    QtDialogs dialogs;
    QString shownTitle;
    int width = 0;
    whileModal(
        [&] {
            if (kind == QLatin1String("message"))
                dialogs.message(&owner, QStringLiteral("OK"));
            else if (kind == QLatin1String("confirm"))
                dialogs.confirm(&owner, QStringLiteral("删除？"));
            else if (kind == QLatin1String("text"))
                dialogs.inputText(&owner, title, QStringLiteral("请输入总的质点个数"));
            else
                dialogs.inputInteger(&owner, title, QStringLiteral("边长"), 5);
        },
        [&](QDialog& dialog) {
            shownTitle = dialog.windowTitle();
            width = dialog.width();
        });
    QCOMPARE(shownTitle, title);
    // The title's text and room for a title bar's icon and buttons.
    const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(title) + 90;
    QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
}

void TestDialogs::longTextWithinTheScreen_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scrolls"); // shown in the scrolling dialog, not a message box

    QTest::newRow("short report") << report(3) << false;
    QTest::newRow("60 points") << report(60) << false;
    QTest::newRow("20 lines") << QStringLiteral("一行\n\r").repeated(20) << false;
    QTest::newRow("40 lines") << QStringLiteral("一行\n\r").repeated(40) << true;
    QTest::newRow("3000 points") << report(3000) << true;
    QTest::newRow("30000 points") << report(30000) << true;
}

void TestDialogs::longTextWithinTheScreen() {
    QFETCH(QString, text);
    QFETCH(bool, scrolls);

    QWidget owner;
    owner.setWindowTitle(MainTitle);
    QtDialogs dialogs;
    QString shown = text;
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    const QRect screen = owner.screen()->availableGeometry();

    bool isMessageBox = false;
    QString boxText;
    QRect frame;
    QPlainTextEdit* view = nullptr;
    QString viewText;
    bool readOnly = false;
    QString copied;
    bool okInside = false;
    bool closedByOk = false;
    whileModal([&] { dialogs.message(&owner, text); },
               [&](QDialog& dialog) {
                   frame = dialog.frameGeometry();
                   if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                       isMessageBox = true;
                       boxText = box->text();
                       return;
                   }
                   view = dialog.findChild<QPlainTextEdit*>();
                   if (view) {
                       viewText = view->toPlainText();
                       readOnly = view->isReadOnly();
                   }
                   QPushButton* ok = nullptr;
                   for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
                       if (button->text() == QStringLiteral("复制")) {
                           QApplication::clipboard()->clear();
                           button->click();
                           copied = QApplication::clipboard()->text();
                       } else if (button->text() == QStringLiteral("确定")) {
                           ok = button;
                       }
                   }
                   if (ok) {
                       okInside =
                           ok->isVisible() &&
                           dialog.rect().contains(QRect(ok->mapTo(&dialog, QPoint()), ok->size()));
                       ok->click();
                       closedByOk = !dialog.isVisible();
                   }
               });
    QVERIFY2(frame.height() <= screen.height() && frame.width() <= screen.width(),
             qPrintable(QStringLiteral("%1 x %2").arg(frame.width()).arg(frame.height())));
    QCOMPARE(isMessageBox, !scrolls);
    if (!scrolls) {
        QCOMPARE(boxText, shown);
        return;
    }
    QVERIFY(view);
    QCOMPARE(viewText, shown);
    QVERIFY(readOnly);
    QCOMPARE(copied, shown);
    QVERIFY(okInside);
    QVERIFY(closedByOk);
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
