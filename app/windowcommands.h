/*
 * Connects the command interfaces to one window: both classes hold the widget that owns what they
 * show and pass it on with each request. They keep no answers or progress between calls, so one
 * object can serve many commands, as long as the widget and the dialogs object outlive it.
 */
#pragma once

#include "commanddialogs.h"
#include "commandprogress.h"

class Dialogs;
class QWidget;

// The commands' questions asked through the window's dialogs, each owned by `owner`.
class WindowDialogs final : public CommandDialogs {
public:
    WindowDialogs(Dialogs& dialogs, QWidget* owner) : m_dialogs(dialogs), m_owner(owner) {}

    void message(const QString& text) override;
    bool confirm(const QString& text) override;
    // The default for `value` is chosen by the static type of the call: through a CommandDialogs
    // reference, that class's own default applies.
    std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                     const QString& value = {}) override;
    std::optional<int> chooseOption(const QString& text, const QStringList& options,
                                    int preset) override;
    std::optional<ProjectId> chooseProject(const std::vector<ProjectInfo>& projects,
                                           ProjectId current) override;
    std::optional<int> confirmWithFactor(const QString& text, const QList<int>& factors,
                                         int preset) override;
    std::optional<bool> confirmWithOption(const QString& text, const QString& option) override;
    std::optional<int> confirmWithChoice(const QString& text, const QStringList& choices,
                                         int preset) override;

private:
    Dialogs& m_dialogs;
    // Borrowed, like the dialogs above; this class deletes neither.
    QWidget* m_owner;
};

// The commands' progress as the window's progress windows, owned by `owner`.
class WindowProgress final : public ProgressFactory {
public:
    explicit WindowProgress(QWidget* owner) : m_owner(owner) {}

    std::unique_ptr<SearchProgress> searchProgress() override;
    std::unique_ptr<WorkProgress> workProgress(const QString& label) override;

private:
    QWidget* m_owner;
};
