#pragma once

#include "canvasprompts.h"
#include "projectcatalog.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// What a command asks of the user or the desktop: a message, a line of text, a document opened,
// and what the work on the drawing asks (CanvasPrompts). The window talks to this seam only, so
// that tests can answer in place of a person.
class Dialogs : public CanvasPrompts {
public:
    // A modal one-line input, `value` offered; nothing when the user cancels.
    virtual std::optional<QString> inputText(QWidget* owner, const QString& caption,
                                             const QString& prompt, const QString& value = {}) = 0;
    // One of `options` (`preset` chosen at first) after `text`; its index, nothing when the user
    // cancels.
    virtual std::optional<int> chooseOption(QWidget* owner, const QString& text,
                                            const QStringList& options, int preset) = 0;
    // A project out of the list (name, points, edges, date), `current` chosen at first; nothing
    // when the user cancels.
    virtual std::optional<ProjectId>
    chooseProject(QWidget* owner, const std::vector<ProjectInfo>& projects, ProjectId current) = 0;
    // Hands an existing document to the desktop's viewer for its kind.
    virtual void openDocument(const QString& path) = 0;
    // A confirmation that also asks for a factor among `factors` (shown as ×1, ×10, ...),
    // `preset` chosen at first; the chosen factor, nothing when the user cancels.
    virtual std::optional<int> confirmWithFactor(QWidget* owner, const QString& text,
                                                 const QList<int>& factors, int preset) = 0;
    // A confirmation with one option to tick, `option` its text; whether the option was ticked,
    // nothing when the user cancels.
    virtual std::optional<bool> confirmWithOption(QWidget* owner, const QString& text,
                                                  const QString& option) = 0;
    // A confirmation that also asks for one of `choices`, the one at `preset` chosen at first;
    // the index of the chosen one, nothing when the user cancels.
    virtual std::optional<int> confirmWithChoice(QWidget* owner, const QString& text,
                                                 const QStringList& choices, int preset) = 0;
    // The file to read or write, chosen in the file dialog; empty when the user cancels. `filter`
    // lists the kinds of file as "名称 (*.a *.b);;...". A file to write gets the extension of the
    // chosen kind when it has none. The dialog opens at `start`: a folder, or a file proposed.
    virtual QString openFileName(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& start = {}) = 0;
    virtual QString saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                                 const QString& start = {}) = 0;
};

// The real dialogs: message box, input dialogs, a small form, a context menu, the desktop's
// document viewer. Each dialog is wide enough to show its title whole. A message too long for a
// box (past a few dozen lines) shows in a dialog of bounded size instead, its text scrollable and
// selectable, with 复制 (the text onto the clipboard) and 确定.
class QtDialogs final : public Dialogs {
public:
    void message(QWidget* owner, const QString& text) override;
    bool confirm(QWidget* owner, const QString& text) override;
    std::optional<QString> inputText(QWidget* owner, const QString& caption, const QString& prompt,
                                     const QString& value = {}) override;
    std::optional<int> chooseOption(QWidget* owner, const QString& text, const QStringList& options,
                                    int preset) override;
    std::optional<ProjectId> chooseProject(QWidget* owner, const std::vector<ProjectInfo>& projects,
                                           ProjectId current) override;
    std::optional<int> inputInteger(QWidget* owner, const QString& caption, const QString& prompt,
                                    int value) override;
    std::optional<PointText> editPointText(QWidget* owner, const QString& caption,
                                           const PointText& current) override;
    int chooseMenu(QWidget* owner, const QList<MenuEntry>& entries,
                   const QPoint& globalPos) override;
    void openDocument(const QString& path) override;
    std::optional<int> confirmWithFactor(QWidget* owner, const QString& text,
                                         const QList<int>& factors, int preset) override;
    std::optional<int> confirmWithChoice(QWidget* owner, const QString& text,
                                         const QStringList& choices, int preset) override;
    std::optional<bool> confirmWithOption(QWidget* owner, const QString& text,
                                          const QString& option) override;
    QString openFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& start = {}) override;
    QString saveFileName(QWidget* owner, const QString& caption, const QString& filter,
                         const QString& start = {}) override;
};
