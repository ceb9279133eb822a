#include "searchprogressdialog.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace {
constexpr qint64 ShowAfterMs = 500;
constexpr qint64 EventsEveryMs = 40; // often enough to paint, rarely enough to cost nothing
constexpr int Steps = 1000;          // of the bar, when the work knows its total
} // namespace

SearchProgressDialog::SearchProgressDialog(QWidget* owner)
    : m_dialog(QString(), QStringLiteral("取消"), 0, 0, owner) {
    m_dialog.setObjectName(QStringLiteral("SearchProgress"));
    m_dialog.setWindowTitle(QStringLiteral("请稍候"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    // Shown by step() only, once the work has run for a while: reset() stops the dialog's own
    // timer that would show it.
    m_dialog.reset();
    m_running.start();
    m_lastEvents.start();
}

bool SearchProgressDialog::step(const std::function<QString()>& doing, qint64 done, qint64 total) {
    if (m_lastEvents.elapsed() < EventsEveryMs)
        return true;
    m_lastEvents.restart();
    if (!m_dialog.isVisible() && m_running.elapsed() >= ShowAfterMs && !m_dialog.wasCanceled())
        m_dialog.show();
    if (m_dialog.isVisible()) {
        m_dialog.setLabelText(doing());
        if (total > 0) {
            m_dialog.setMaximum(Steps);
            m_dialog.setValue(int(std::clamp<qint64>(done, 0, total) * Steps / total));
        } else if (m_dialog.maximum() != 0) {
            m_dialog.setRange(0, 0); // busy, with no end to show
        }
    }
    // Until the dialog shows (and blocks the windows behind it) no input may start another
    // command while the work's transaction is open or its items are half made.
    QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    return !m_dialog.wasCanceled();
}

bool SearchProgressDialog::reached(Phase phase, qint64 points) {
    return step([phase, points] {
        const QString doing = phase == Phase::Connectivity
                                  ? QStringLiteral("正在检测起点和终点是否连通……")
                                  : QStringLiteral("正在求最短路……");
        return points < 0 ? doing : doing + QStringLiteral("\n已到达 %1 个质点").arg(points);
    });
}

DrawingProgress SearchProgressDialog::drawingCallback() {
    return [this](DrawingStage stage, qint64 done, qint64 total) {
        return step(
            [stage, done, total] {
                const QLocale locale(QLocale::Chinese, QLocale::China);
                const QString counts =
                    QStringLiteral("%1 / %2").arg(locale.toString(done), locale.toString(total));
                switch (stage) {
                case DrawingStage::Points:
                    return QStringLiteral("正在绘制拓扑图：质点 %1").arg(counts);
                case DrawingStage::Edges:
                    return QStringLiteral("正在绘制拓扑图：边 %1").arg(counts);
                case DrawingStage::Index:
                    break;
                }
                return QStringLiteral("正在绘制拓扑图：为 %1 个图元建立位置索引……")
                    .arg(locale.toString(total));
            },
            done, total);
    };
}
