#include "generationprogress.h"

#include <QCoreApplication>

namespace {
constexpr int Steps = 1000;
}

GenerationProgressDialog::GenerationProgressDialog(QWidget* owner, const QString& label)
    : m_dialog(label, QStringLiteral("取消"), 0, Steps, owner) {
    m_dialog.setObjectName(QStringLiteral("CountedProgress"));
    m_dialog.setWindowTitle(QStringLiteral("请稍候"));
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setMinimumDuration(500);
    m_dialog.setAutoClose(false);
    m_dialog.setAutoReset(false);
    m_dialog.setValue(0);
}

CountedProgress GenerationProgressDialog::callback() {
    return [this](qint64 done, qint64 total) {
        m_dialog.setValue(total > 0 ? static_cast<int>(done * Steps / total) : Steps);
        // Until the dialog shows (and blocks the windows behind it) no input may start another
        // command while the generation's transaction is open.
        QCoreApplication::processEvents(m_dialog.isVisible() ? QEventLoop::AllEvents
                                                             : QEventLoop::ExcludeUserInputEvents);
        return !m_dialog.wasCanceled();
    };
}
