// Labels on a crowded drawing: left out where they have no room, all back when zoomed in, and
// the hints under those left out still shown.
#include "drawingitems.h"
#include "drawinglayer.h"
#include "lineitem.h"
#include "projectrows.h"
#include "testsupport.h"
#include "tform1.h"
#include "topologydrawing.h"
#include "topologyview.h"

#include <QTest>

class TestLabels : public QObject {
    Q_OBJECT

private slots:
    void crowdedLabelsMakeRoom();
};

void TestLabels::crowdedLabelsMakeRoom() {
    TempWorkDir dir;
    ScriptedDialogs dialogs;
    TForm1 form(&dialogs);
    // A grid of 70 by 70 points 20 pixels apart, each joined to its right-hand neighbour.
    constexpr int Side = 70;
    ProjectRows rows;
    for (int i = 0; i < Side * Side; ++i)
        rows.points.push_back(
            {QStringLiteral("P%1").arg(i + 1), {}, {}, 20 + 20 * (i % Side), 20 + 20 * (i / Side)});
    for (int i = 0; i < Side * Side; ++i)
        if (i % Side != Side - 1)
            rows.edges.push_back({i, i + 1, 20, {}, {}, {}});
    replaceProject(form.ADOConnection1, ProjectId::User, rows);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Button3Click();
    TopologyView& view = form.view();
    const DrawingLayer& layer = form.drawing().layer();

    view.fitGraph();
    QVERIFY(view.zoom() < 1);
    view.viewport()->repaint();
    QVERIFY(layer.labelsPainted() > 0);
    QVERIFY2(layer.labelsHeldBack() > layer.labelsPainted(),
             qPrintable(QStringLiteral("%1 painted, %2 held back")
                            .arg(layer.labelsPainted())
                            .arg(layer.labelsHeldBack())));
    // Where a length left out lies over its line, the line's hint shows.
    const LabelItem* heldBack = nullptr;
    QPointF onLine;
    for (const auto& item : form.drawing().items()) {
        const auto* label = drawn_cast<LabelItem>(item.get());
        const LineItem* line = label ? form.drawing().findLine(label->name().mid(1)) : nullptr;
        if (line && layer.labelHeldBack(*label) &&
            label->sceneBoundingRect().contains(line->sceneStroke().center())) {
            heldBack = label;
            onLine = line->sceneStroke().center();
        }
    }
    QVERIFY(heldBack);
    QVERIFY(!form.drawing().hintNear(QRectF(onLine, QSizeF())).isEmpty());

    // At 100 % every label in view is painted again.
    view.actualSize();
    view.viewport()->repaint();
    QVERIFY(layer.labelsPainted() > 0);
    QCOMPARE(layer.labelsHeldBack(), 0);
    QVERIFY(!layer.labelHeldBack(*heldBack));
}

QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
