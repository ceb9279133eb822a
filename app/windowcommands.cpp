/*
 * Carries the questions and progress of the commands over to dialogs on screen. The WindowDialogs
 * methods hand their arguments to the dialogs object they were given, with the owner widget put in
 * front, and return any answer unchanged. WindowProgress makes a new progress window for each
 * request and gives it to the caller.
 */
#include "windowcommands.h"

#include "dialogs.h"
#include "generationprogress.h"
#include "searchprogressdialog.h"

namespace {

// Counted work under the generation's progress window.
class WorkProgressDialog final : public WorkProgress {
public:
    // m_step is taken from the dialog's callback, so m_dialog must be built first. Members are
    // initialised in the order of their declaration, not of this list, so keep m_dialog declared
    // above m_step.
    WorkProgressDialog(QWidget* owner, const QString& label)
        : m_dialog(owner, label), m_step(m_dialog.callback()) {}

    // The callback's answer goes back to the working command as it is; nothing is decided here.
    bool step(qint64 done, qint64 total) override { return m_step(done, total); }
    void setLabel(const QString& label) override { m_dialog.setLabel(label); }

private:
    GenerationProgressDialog m_dialog;
    CountedProgress m_step;
};

} // namespace

void WindowDialogs::message(const QString& text) {
    m_dialogs.message(m_owner, text);
}

bool WindowDialogs::confirm(const QString& text) {
    return m_dialogs.confirm(m_owner, text);
}

std::optional<QString> WindowDialogs::inputText(const QString& caption, const QString& prompt,
                                                const QString& value) {
    return m_dialogs.inputText(m_owner, caption, prompt, value);
}

std::optional<int> WindowDialogs::chooseOption(const QString& text, const QStringList& options,
                                               int preset) {
    return m_dialogs.chooseOption(m_owner, text, options, preset);
}

std::optional<ProjectId> WindowDialogs::chooseProject(const std::vector<ProjectInfo>& projects,
                                                      ProjectId current) {
    return m_dialogs.chooseProject(m_owner, projects, current);
}

std::optional<int> WindowDialogs::confirmWithFactor(const QString& text, const QList<int>& factors,
                                                    int preset) {
    return m_dialogs.confirmWithFactor(m_owner, text, factors, preset);
}

std::optional<bool> WindowDialogs::confirmWithOption(const QString& text, const QString& option) {
    return m_dialogs.confirmWithOption(m_owner, text, option);
}

std::optional<int> WindowDialogs::confirmWithChoice(const QString& text, const QStringList& choices,
                                                    int preset) {
    return m_dialogs.confirmWithChoice(m_owner, text, choices, preset);
}

std::unique_ptr<SearchProgress> WindowProgress::searchProgress() {
    return std::make_unique<SearchProgressDialog>(m_owner);
}

// The caller owns the result: the progress window is a member of it and goes when the pointer is
// released.
std::unique_ptr<WorkProgress> WindowProgress::workProgress(const QString& label) {
    return std::make_unique<WorkProgressDialog>(m_owner, label);
}
