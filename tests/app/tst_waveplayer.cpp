// The step-through of the wave from the menu: the search command's checks and messages, then a
// player whose slider moves the overlay over the drawing, which goes with the player.
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "waveoverlay.h"
#include "waveplayer.h"

#include <QAction>
#include <QGraphicsScene>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

// Project 1 made of "P1* P2 P3!" (start *, end !) and edges "P1 P2 5" ("-": no length).
void storeProject(Database& db, const QString& points, const QStringList& edges) {
    // Project 1 is emptied first, so the row's network stands alone there whatever the form's
    // store already held.
    db.exec(QStringLiteral("delete from points where dprid=1"));
    db.exec(QStringLiteral("delete from edges where dprid=1"));
    int x = 0;
    // Points lie 40 apart on one line: x goes to 40, 80, 120 while Py stays 50. The last character
    // alone is looked at for a marker, so a point is a start or an end, not both.
    for (QString code : points.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool isBegin = code.endsWith(QLatin1Char('*'));
        const bool isEnd = code.endsWith(QLatin1Char('!'));
        // The marker goes before the insert, or the edges, which name their points without it,
        // would find no P1.
        if (isBegin || isEnd)
            code.chop(1);
        db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                               " values (1,?,?,?,?,?,?)"),
                {code, code, x += 40, 50, isBegin, isEnd});
    }
    for (const QString& edge : edges) {
        // An edge needs three fields: "P1 P2 5" becomes edge P1P2 of length 5, while "-" binds an
        // empty QVariant, stored as NULL.
        const QStringList part = edge.split(QLatin1Char(' '));
        db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length)"
                               " values (1,?,?,?,TRUE,?)"),
                {part[0] + part[1], part[0], part[1],
                 part[2] == QLatin1String("-") ? QVariant() : QVariant(part[2])});
    }
}

// Finds the action by its object name; the tests trigger the result unchecked, so the name must
// match the form's.
QAction* stepAction(TForm1& form) {
    return form.findChild<QAction*>(QStringLiteral("WaveStep1"));
}

int overlaysIn(const QGraphicsScene& scene) {
    int overlays = 0;
    for (QGraphicsItem* item : scene.items())
        overlays += dynamic_cast<WaveOverlay*>(item) != nullptr;
    return overlays;
}

} // namespace

class TestWavePlayer : public QObject {
    Q_OBJECT

private slots:
    void messagesAsTheSearchCommand_data();
    void messagesAsTheSearchCommand();
    void sliderMovesTheOverlay();
};

void TestWavePlayer::messagesAsTheSearchCommand_data() {
    QTest::addColumn<QString>("points");
    QTest::addColumn<QStringList>("edges");
    QTest::addColumn<bool>("player");
    // The complete chain P1-P2-P3; "apart" drops its second edge, which leaves P3 out of reach.
    const QStringList line{QStringLiteral("P1 P2 5"), QStringLiteral("P2 P3 4")};
    QTest::newRow("no start") << "P1 P2 P3!" << line << false;
    QTest::newRow("no end") << "P1* P2 P3" << line << false;
    QTest::newRow("apart") << "P1* P2 P3!" << QStringList{QStringLiteral("P1 P2 5")} << false;
    // The missing length does not keep the player from opening, unlike the faults of the three
    // rows above.
    QTest::newRow("no length") << "P1* P2 P3!"
                               << QStringList{QStringLiteral("P1 P2 5"), QStringLiteral("P2 P3 -")}
                               << true;
    QTest::newRow("found") << "P1* P2 P3!" << line << true;
}

void TestWavePlayer::messagesAsTheSearchCommand() {
    QFETCH(QString, points);
    QFETCH(QStringList, edges);
    QFETCH(bool, player);
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    storeProject(form.ADOConnection1, points, edges);

    // The search button runs first on the same network and its messages are the expected ones, so
    // no text is written out here.
    form.findChild<QPushButton*>(QStringLiteral("Button11"))->click();
    const QStringList searched = dialogs.messages;
    // Without this the step command's messages would be added to the search's and could not match
    // them.
    dialogs.messages.clear();
    stepAction(form)->trigger();
    QCOMPARE(dialogs.messages, searched);
    QCOMPARE(form.findChild<WavePlayer*>() != nullptr, player);
}

void TestWavePlayer::sliderMovesTheOverlay() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    form.show();
    form.findChild<QRadioButton*>(QStringLiteral("RadioButton1"))->click(); // the demonstration
    QGraphicsScene& scene = *form.drawing().scene();
    // Taken before the player exists; the end of the test expects the same count.
    const int itemsBefore = int(scene.items().size());
    stepAction(form)->trigger();
    auto* player = form.findChild<WavePlayer*>();
    QVERIFY(player);
    QVERIFY(player->isVisible());
    QCOMPARE(overlaysIn(scene), 1);
    const WaveOverlay& overlay = player->overlay();
    // Iterations count from 0. The last must be at least 3, since the test goes to 2 and then one
    // step forward.
    const int last = player->record().iterations() - 1;
    QVERIFY(last > 2);

    // At the start only the start point is reached, nothing arrives, its edges are the frontier.
    auto* slider = player->findChild<QSlider*>(QStringLiteral("WaveSlider"));
    QCOMPARE(slider->value(), 0);
    QCOMPARE(overlay.reachedShown(), 1);
    QVERIFY(overlay.arrivedShown().empty());
    QVERIFY(!overlay.frontierShown().empty());
    for (const WaveOverlay::Frontier& edge : overlay.frontierShown())
        QCOMPARE(edge.covered, 0.0);

    // Each iteration shows its own state, and going back shows the earlier one again.
    slider->setValue(2);
    // No event loop runs between moving the slider and these checks, so the overlay must have
    // followed within setValue.
    QCOMPARE(overlay.reachedShown(), player->record().iteration(2).reachedEnd);
    QCOMPARE(overlay.arrivedShown(), player->record().iteration(2).arrived);
    // A copy, because the overlay's own list changes with the next step.
    const std::vector<int> arrivedAt2 = overlay.arrivedShown();
    player->findChild<QPushButton*>(QStringLiteral("WaveForward"))->click();
    QCOMPARE(slider->value(), 3);
    QCOMPARE(overlay.arrivedShown(), player->record().iteration(3).arrived);
    player->findChild<QPushButton*>(QStringLiteral("WaveBack"))->click();
    QCOMPARE(overlay.arrivedShown(), arrivedAt2);
    slider->setValue(last);
    QCOMPARE(overlay.reachedShown(), int(player->record().reached().size()));
    QVERIFY(!overlay.arrivedShown().empty());
    player->findChild<QPushButton*>(QStringLiteral("WaveFirst"))->click();
    QCOMPARE(overlay.reachedShown(), 1);

    // Closing the player takes the overlay away; the drawing is left as it was.
    player->close();
    // Lets pending events run, a deferred deletion among them, before the player is looked for.
    QTest::qWait(0);
    QVERIFY(!form.findChild<WavePlayer*>());
    QCOMPARE(overlaysIn(scene), 0);
    QCOMPARE(int(scene.items().size()), itemsBefore);
}

QTEST_MAIN(TestWavePlayer)
#include "tst_waveplayer.moc"
