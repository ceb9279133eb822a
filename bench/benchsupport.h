#pragma once

#include "dialogs.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Dialogs that nobody answers: messages are kept, inputs cancelled (numbers take the value
// offered), questions answered yes, choices answered with their last option, menus and project
// lists closed, documents not opened; the file dialogs answer `files` in order, then cancel.
class SilentDialogs final : public Dialogs {
public:
    void message(QWidget*, const QString& text) override { messages << text; }
    bool confirm(QWidget*, const QString&) override { return true; }
    std::optional<QString> inputText(QWidget*, const QString&, const QString&,
                                     const QString& = {}) override {
        return std::nullopt;
    }
    std::optional<int> chooseOption(QWidget*, const QString&, const QStringList& options,
                                    int) override {
        return static_cast<int>(options.size()) - 1;
    }
    std::optional<ProjectId> chooseProject(QWidget*, const std::vector<ProjectInfo>&,
                                           ProjectId) override {
        return std::nullopt;
    }
    std::optional<int> inputInteger(QWidget*, const QString&, const QString&, int value) override {
        return value;
    }
    std::optional<PointText> editPointText(QWidget*, const QString&, const PointText&) override {
        return std::nullopt;
    }
    int chooseMenu(QWidget*, const QList<MenuEntry>&, const QPoint&) override { return -1; }
    void openDocument(const QString&) override {}
    std::optional<int> confirmWithFactor(QWidget*, const QString&, const QList<int>&,
                                         int preset) override {
        return preset;
    }
    std::optional<int> confirmWithChoice(QWidget*, const QString&, const QStringList&,
                                         int preset) override {
        return preset;
    }
    std::optional<bool> confirmWithOption(QWidget*, const QString&, const QString&) override {
        return false;
    }
    QString openFileName(QWidget*, const QString&, const QString&, const QString& = {}) override {
        return nextFile();
    }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString& = {}) override {
        return nextFile();
    }

    QStringList files;
    QStringList messages;

private:
    QString nextFile() { return files.isEmpty() ? QString() : files.takeFirst(); }
};

// Counts the paints of the widgets it filters the events of.
class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// A fresh temporary folder made the working directory for as long as it lives, so that the main
// window opens its own store there.
class WorkDir {
public:
    WorkDir();
    ~WorkDir();
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;

    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// The user project as the program's heaviest case: 1,000 generated points with every candidate
// edge (499,500), 5,000 of them connected with lengths, and the points placed. Made once per
// process, in a store file that later copies start from. Throws StoreError.
QString largeProjectTemplate();
inline constexpr int LargePoints = 1000;
inline constexpr int LargeConnected = 5000;

// Copies the template store to `storeFile`, the store file a window or connection then opens.
void copyLargeProject(const QString& storeFile);

// Peak and current resident memory of this process in KiB (VmHWM and VmRSS).
qint64 peakResidentKiB();
qint64 residentKiB();
