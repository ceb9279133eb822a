#pragma once

#include "dialogs.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <optional>

// Makes a fresh temporary folder the working directory for as long as it lives.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};

// Dialogs that answer from a script and record what they were shown.
class ScriptedDialogs final : public Dialogs {
public:
    void message(QWidget* owner, const QString& text) override;
    std::optional<QString> inputText(QWidget* owner, const QString& caption,
                                     const QString& prompt) override;
    void openDocument(const QString& path) override;
    bool confirm(QWidget* owner, const QString& text) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& filter) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& filter) override;

    // Answers for the next questions, in order; none left means "取消".
    std::deque<bool> confirmations;
    // Files the next file dialogs return, in order; none left means the user cancels.
    std::deque<QString> fileNames;
    QStringList questions;
    QStringList fileFilters;

    // Answers for the next input dialogs, in order; nothing means the user cancels.
    std::deque<std::optional<QString>> inputs;

    QStringList messages;
    QStringList inputCaptions;
    QStringList inputPrompts;
    QStringList openedDocuments;
};
