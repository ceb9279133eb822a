/*
 * Turns drags and drops on a window into a list of local paths for a callback. The filter turns
 * off drops in the widgets inside, so Qt offers these events to the window, where the filter sees
 * them first.
 */
#include "filedrop.h"

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

QStringList localFiles(const QMimeData* data) {
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}

} // namespace

FileDropFilter::FileDropFilter(QWidget& window, std::function<void(const QStringList&)> onDrop)
    : QObject(&window), m_onDrop(std::move(onDrop)) {
    // Covers only widgets that exist now, at any depth, so the filter has to be created after the
    // window's contents.
    for (QWidget* inside : window.findChildren<QWidget*>())
        inside->setAcceptDrops(false);
    window.setAcceptDrops(true);
    window.installEventFilter(this);
}

bool FileDropFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // The cast fits both cases because QDragEnterEvent derives from QDragMoveEvent.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // Without local files the event is left to the window's own handling.
        if (localFiles(drag->mimeData()).isEmpty())
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList files = localFiles(drop->mimeData());
        if (files.isEmpty())
            return false;
        drop->acceptProposedAction();
        m_onDrop(files);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
