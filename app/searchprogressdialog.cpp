#include "searchprogressdialog.h"

#include <QCoreApplication>

namespace {
constexpr qint64 ShowAfterMs = 500;
constexpr qint64 EventsEveryMs = 40; // often enough to paint, rarely enough to cost nothing
} // namespace

SearchProgressDialog::SearchProgressDialog(QWidget* owner)
    : m_dialog(QString(), QStringLiteral("取消"), 0, 0, owner) {
    m_dialog.setObjectName(QStringLiteral("SearchProgress"));
    m_dialog.setWindowTitle(QStringLiteral("请稍候"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    // Shown by reached() only, once the search has run for a while: reset() stops the dialog's own
    // timer that would show it.
    m_dialog.reset();
    m_running.start();
    m_lastEvents.start();
}

bool SearchProgressDialog::reached(Phase phase, qint64 points) {
    if (m_lastEvents.elapsed() < EventsEveryMs)
        return true;
    m_lastEvents.restart();
    if (!m_dialog.isVisible() && m_running.elapsed() >= ShowAfterMs && !m_dialog.wasCanceled())
        m_dialog.show();
    if (m_dialog.isVisible()) {
        const QString doing = phase == Phase::Connectivity
                                  ? QStringLiteral("正在检测起点和终点是否连通……")
                                  : QStringLiteral("正在求最短路……");
        m_dialog.setLabelText(
            points < 0 ? doing : doing + QStringLiteral("\n已到达 %1 个质点").arg(points));
    }
    // Until the dialog shows (and blocks the windows behind it) no input may start another
    // command while the search's transaction is open.
    QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                         : QEventLoop::ExcludeUserInputEvents);
    return !m_dialog.wasCanceled();
}
