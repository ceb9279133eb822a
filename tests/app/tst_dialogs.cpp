// The real dialogs: titles shown whole, long reports within the screen.
#include "database.h"
#include "dataset.h"
#include "dialogs.h"
#include "testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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

// Whether this program holds a record lock on `file`: /proc/locks lists each lock with its
// owner's process id and the file's device and inode ("1: POSIX ADVISORY READ 42 fe:00:123 ...").
bool holdsLockOn(const QString& file) {
    struct stat status {};
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray inode = ':' + QByteArray::number(quint64(status.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields.at(4) == pid && fields.at(5).endsWith(inode))
            return true;
    }
    return false;
}

} // namespace

class TestDialogs : public QObject {
    Q_OBJECT

private slots:
    void titleShownWhole_data();
    void titleShownWhole();
    void questionLinesStayWhole();
    void longTextWithinTheScreen_data();
    void longTextWithinTheScreen();
    void fileDialogsLeaveTheStoreGuarded_data();
    void fileDialogsLeaveTheStoreGuarded();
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

// The replace question: each line on one line of the box, no figure parted from its unit.
void TestDialogs::questionLinesStayWhole() {
    QWidget owner;
    owner.setWindowTitle(MainTitle);
    QtDialogs dialogs;
    const QString first = QStringLiteral("将以“城市道路网.graphml”中的 28154 个质点、54268 条边"
                                         "替换用户项目现有的 12 个质点、7 条边。");
    int labelWidth = 0;
    int labelHeight = 0;
    QFont font;
    whileModal([&] { dialogs.confirm(&owner, first + QStringLiteral("\n是否继续？")); },
               [&](QDialog& dialog) {
                   auto* label = dialog.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                   QVERIFY(label);
                   labelWidth = label->width();
                   labelHeight = label->height();
                   font = label->font();
               });
    const QFontMetrics metrics(font);
    QVERIFY2(labelWidth >= metrics.horizontalAdvance(first),
             qPrintable(
                 QStringLiteral("%1 < %2").arg(labelWidth).arg(metrics.horizontalAdvance(first))));
    QVERIFY(labelHeight < 3 * metrics.lineSpacing()); // two lines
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

void TestDialogs::fileDialogsLeaveTheStoreGuarded_data() {
    QTest::addColumn<bool>("save");
    QTest::newRow("open") << false;
    QTest::newRow("save") << true;
}

// A file dialog showing the store's own folder leaves the engine's locks on the store's files in
// place: a dialog that opened the shared-memory file to guess its type would drop them, and
// another program would then reset that file under this one.
void TestDialogs::fileDialogsLeaveTheStoreGuarded() {
    QFETCH(bool, save);
    SKIP_ON_SERVER();
    TempWorkDir dir;
    Database db;
    db.open();
    DataSet(db).open(QStringLiteral("select count(*) as n from points"));
    const QString shared = dir.file(QStringLiteral("lumbrel.mdb-shm"));
    QVERIFY(holdsLockOn(shared));
    QFile shown(dir.file(QStringLiteral("shown.csv"))); // an entry the dialog lists
    QVERIFY(shown.open(QIODevice::WriteOnly));
    shown.close();

    QtDialogs dialogs;
    whileModal(
        [&] {
            const QString filter = QStringLiteral("图文件 (*.graphml *.csv)");
            if (save)
                dialogs.saveFileName(nullptr, QStringLiteral("导出"), filter);
            else
                dialogs.openFileName(nullptr, QStringLiteral("导入"), filter);
        },
        [&](QDialog& dialog) {
            // The folder is read, and each entry's icon and type found, by a thread of the
            // dialog's model: wait until it has loaded the folder, then a while for the entries.
            auto* model = dialog.findChild<QFileSystemModel*>();
            QVERIFY(model);
            QTRY_VERIFY(model->rowCount(model->index(model->rootPath())) > 0);
            QTest::qWait(300);
        });
    QVERIFY(holdsLockOn(shared));
}

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
