#pragma once

#include "projectcatalog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What a command asks of the user while it runs: a message, a confirmation, a line of text, one
// choice among several. The window answers through its dialogs, owned by the window; a test
// answers from a script. A command never names a window.
class CommandDialogs {
public:
    virtual ~CommandDialogs() = default;

    // Shows `text` until the user has read it.
    virtual void message(const QString& text) = 0;
    // Asks `text` with 确定 and 取消; true for 确定.
    virtual bool confirm(const QString& text) = 0;
    // A one-line input under `caption`, `value` offered; nothing when the user cancels.
    virtual std::optional<QString> inputText(const QString& caption, const QString& prompt,
                                             const QString& value = {}) = 0;
    // One of `options` (`preset` chosen at first) after `text`; its index, nothing when the user
    // cancels.
    virtual std::optional<int> chooseOption(const QString& text, const QStringList& options,
                                            int preset) = 0;
    // A project out of the list (name, points, edges, date), `current` chosen at first; nothing
    // when the user cancels.
    virtual std::optional<ProjectId> chooseProject(const std::vector<ProjectInfo>& projects,
                                                   ProjectId current) = 0;
    // A confirmation that also asks for a factor among `factors`, `preset` chosen at first; the
    // chosen factor, nothing when the user cancels.
    virtual std::optional<int> confirmWithFactor(const QString& text, const QList<int>& factors,
                                                 int preset) = 0;
    // A confirmation with one option to tick, `option` its text; whether it was ticked, nothing
    // when the user cancels.
    virtual std::optional<bool> confirmWithOption(const QString& text, const QString& option) = 0;
    // A confirmation that also asks for one of `choices`, the one at `preset` chosen at first;
    // the index of the chosen one, nothing when the user cancels.
    virtual std::optional<int> confirmWithChoice(const QString& text, const QStringList& choices,
                                                 int preset) = 0;
};
