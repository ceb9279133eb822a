/*
 * Lists the shortest routes of the last search and marks the chosen ones on the main form's
 * drawing. The constructor reads the routes once and keeps them, so the window goes on showing the
 * store as it was then. List row, index in m_routes.routes and argument of colourOf are the same
 * number, which ties each swatch to the lines drawn later. The menu action replaces an open window
 * by a new one to pick up a newer search.
 */
#include "allroutesdialog.h"

#include "besidemainwindow.h"
#include "lineitem.h"
#include "tform1.h"
#include "topologydrawing.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>

AllRoutesDialog::AllRoutesDialog(TForm1& form) : QDialog(&form), m_form(form) {
    setObjectName(QStringLiteral("AllRoutesDialog"));
    setWindowTitle(QStringLiteral("全部最短路"));
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("summary"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("routes"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_list, 1);
    m_draw = new QPushButton(QStringLiteral("在图上显示"), this);
    m_draw->setObjectName(QStringLiteral("draw"));
    m_draw->setToolTip(
        QStringLiteral("重画拓扑图，再用各自的颜色标出所选的最短路（未选时标出全部）"));
    layout->addWidget(m_draw);
    connect(m_draw, &QPushButton::clicked, this, &AllRoutesDialog::drawChosen);
    // The slot ignores the item and reads the selection, which a plain double click has just set
    // to that row.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &AllRoutesDialog::drawChosen);
    resize(420, 360);

    try {
        m_routes = findAllShortestRoutes(form.ADOConnection1, 100);
    } catch (const std::exception& error) {
        m_summary->setText(QStringLiteral("读不出最短路：%1").arg(QString::fromUtf8(error.what())));
        m_draw->setEnabled(false);
        return;
    }
    // After either early return the list is empty and the button disabled, so neither signal leads
    // to drawChosen.
    if (m_routes.count.value == 0) {
        m_summary->setText(QStringLiteral("没有可列出的最短路：请先用“求最短路”在数据库中求解"
                                          "（其他算法不记录并列的最短路）。"));
        m_draw->setEnabled(false);
        return;
    }
    QString text = QStringLiteral("从 %1 到 %2 的最短路共 %3 条。")
                       .arg(m_routes.beginCode, m_routes.endCode, m_routes.count.text());
    // With 250 routes the text gives 250 as the count and adds that the first 100 are listed.
    if (m_routes.count.overflow || m_routes.count.value > m_routes.routes.size())
        text += QStringLiteral("下面列出前 %1 条。").arg(m_routes.routes.size());
    m_summary->setText(text);
    for (size_t i = 0; i < m_routes.routes.size(); ++i) {
        QPixmap swatch(12, 12);
        swatch.fill(colourOf(int(i)));
        m_list->addItem(
            new QListWidgetItem(QIcon(swatch),
                                QStringLiteral("%1. %2").arg(i + 1).arg(
                                    m_routes.routes[i].points.join(QStringLiteral("--"))),
                                m_list));
    }
}

// Expects an index from 0 up. Row 0 gets hue 120, row 1 gets 257 (257.508 cut) and row 2 gets 35,
// as 395.016 wraps at 360.
QColor AllRoutesDialog::colourOf(int index) {
    // The golden angle keeps neighbours in the list far apart in hue; the first is not the red
    // of the search's own route.
    return QColor::fromHsv(int(std::fmod(120.0 + index * 137.508, 360.0)), 230, 210);
}

void AllRoutesDialog::drawChosen() {
    try {
        // The redraw comes before the findLine calls below, so that the marks go on the lines now
        // in the drawing.
        m_form.Button3Click();
    } catch (const std::exception& error) {
        m_summary->setText(
            QStringLiteral("重画拓扑图失败：%1").arg(QString::fromUtf8(error.what())));
        return;
    }
    QList<int> chosen;
    for (const QListWidgetItem* item : m_list->selectedItems())
        chosen << m_list->row(item);
    if (chosen.isEmpty())
        for (int i = 0; i < m_list->count(); ++i)
            chosen << i;
    // Ascending order settles shared edges, whatever the order of selection: with rows 0 and 2
    // chosen, an edge on both ends in the colour of row 2.
    std::sort(chosen.begin(), chosen.end());
    for (const int i : chosen)
        for (const QString& ecode : m_routes.routes[size_t(i)].edges)
            if (LineItem* line = m_form.drawing().findLine(ecode)) {
                line->setLineWidth(4);
                line->setLineColor(colourOf(i));
            }
}

void addAllRoutesMenu(TForm1& form, QMenu* menu) {
    QAction* action = menu->addAction(QStringLiteral("全部最短路…"));
    action->setObjectName(QStringLiteral("AllRoutes1"));
    // Copies of the lambda share this one QPointer. It turns null when the window deletes itself
    // on closing, and the delete below then does nothing.
    auto window = std::make_shared<QPointer<AllRoutesDialog>>();
    QObject::connect(action, &QAction::triggered, &form, [&form, window] {
        delete window->data(); // the routes of an earlier search
        *window = new AllRoutesDialog(form);
        (*window)->setAttribute(Qt::WA_DeleteOnClose);
        // Beside the window, clear of the drawing its routes are marked on.
        showBesideMainWindow(**window, form);
    });
}
