#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

// Files dropped onto a window: a drag that carries local files is accepted anywhere on it, and a
// drop hands the files to `onDrop`, in their order. Installed on the window itself; widgets inside
// that would take drops of their own (a graphics view does) are told to leave them to the window.
class FileDropFilter final : public QObject {
public:
    FileDropFilter(QWidget& window, std::function<void(const QStringList&)> onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QStringList&)> m_onDrop;
};
