/*
 * Stands in for the user in tests: each dialog records what it was asked and takes its reply from
 * the front of a queue the test filled beforehand. Replies are used up in order, one a call, and
 * an empty queue gives a default that differs from dialog to dialog. The confirmations with an
 * extra choice fall back on confirm() when their own queue is empty, so a plain yes or no can
 * drive them too. A scripted factor or choice that the dialog does not offer ends the test
 * program.
 */
#include "testsupport.h"

void ScriptedDialogs::message(QWidget*, const QString& text) {
    messages << text;
    // Called after the text is recorded, so the callback already finds it in messages.
    if (onMessage)
        onMessage(text);
}

std::optional<QString> ScriptedDialogs::inputText(QWidget*, const QString& caption,
                                                  const QString& prompt, const QString& value) {
    inputCaptions << caption;
    inputPrompts << prompt;
    inputValues << value;
    // With nothing scripted the input counts as cancelled, unlike inputInteger(), which accepts
    // the value shown.
    if (inputs.empty())
        return std::nullopt;
    // The front entry is read out before pop_front() destroys it. An entry without a value is a
    // scripted cancel, distinct from an entered text that happens to be empty.
    const bool answered = inputs.front().has_value();
    const QString text = inputs.front().value_or(QString());
    inputs.pop_front();
    return answered ? std::optional<QString>(text) : std::nullopt;
}

void ScriptedDialogs::openDocument(const QString& path) {
    openedDocuments << path;
}

bool ScriptedDialogs::confirm(QWidget*, const QString& text) {
    questions << text;
    // Yes is the default, so a test scripts only the refusals it wants, or a yes that has to come
    // before one.
    if (confirmations.empty())
        return true;
    const bool answer = confirmations.front();
    confirmations.pop_front();
    return answer;
}

std::optional<int> ScriptedDialogs::confirmWithFactor(QWidget* owner, const QString& text,
                                                      const QList<int>& offered, int preset) {
    presetFactors << preset;
    // confirm() records the question itself, so it is added to questions here only on the scripted
    // path and appears once either way. A yes then yields the preset: with a preset of 3 the
    // result is 3.
    if (factors.empty())
        return confirm(owner, text) ? std::optional<int>(preset) : std::nullopt;
    questions << text;
    const std::optional<int> answer = factors.front();
    factors.pop_front();
    // A cancel passes unchecked, but a number the real dialog could not have returned stops the
    // run at the faulty script.
    if (answer && !offered.contains(*answer))
        qFatal("factor %d is not offered", *answer);
    return answer;
}

std::optional<bool> ScriptedDialogs::confirmWithOption(QWidget* owner, const QString& text,
                                                       const QString& option) {
    tickOptions << option;
    // The result has three states: no value for a refusal, false for a yes with the option
    // unticked, true for a yes with it ticked. The fallback can give only the first two.
    if (optionAnswers.empty())
        return confirm(owner, text) ? std::optional<bool>(false) : std::nullopt;
    questions << text;
    const std::optional<bool> answer = optionAnswers.front();
    optionAnswers.pop_front();
    return answer;
}

std::optional<int> ScriptedDialogs::confirmWithChoice(QWidget* owner, const QString& text,
                                                      const QStringList& offered, int preset) {
    offeredChoices << offered;
    presetChoices << preset;
    if (choices.empty())
        return confirm(owner, text) ? std::optional<int>(preset) : std::nullopt;
    questions << text;
    // Choices are scripted by how their text begins and answered by index, so a test does not
    // depend on their position.
    const std::optional<QString> answer = choices.front();
    choices.pop_front();
    if (!answer)
        return std::nullopt;
    // The first match wins: with "Copy all" and "Copy" offered, "Copy" gives 0. A script must
    // spell out enough of the text to tell the choices apart.
    for (int i = 0; i < offered.size(); ++i)
        if (offered.at(i).startsWith(*answer))
            return i;
    // qFatal() does not return, so no value is needed after it.
    qFatal("choice %s is not offered", qPrintable(*answer));
}

std::optional<int> ScriptedDialogs::inputInteger(QWidget*, const QString& caption,
                                                 const QString& prompt, int value) {
    inputCaptions << caption;
    inputPrompts << prompt;
    offeredValues << value;
    // Nothing scripted means the user accepts the value offered. A scripted number is returned
    // unchecked.
    if (integers.empty())
        return value;
    const std::optional<int> answer = integers.front();
    integers.pop_front();
    return answer;
}

std::optional<PointText> ScriptedDialogs::editPointText(QWidget*, const QString& caption,
                                                        const PointText&) {
    inputCaptions << caption;
    // The text handed in is not recorded, and without a script the edit counts as cancelled.
    if (pointTexts.empty())
        return std::nullopt;
    const std::optional<PointText> answer = pointTexts.front();
    pointTexts.pop_front();
    return answer;
}

int ScriptedDialogs::chooseMenu(QWidget*, const QList<MenuEntry>& entries, const QPoint&) {
    QStringList texts;
    for (const MenuEntry& entry : entries)
        texts << entry.text;
    // The texts are recorded even when nothing is chosen, disabled entries included, so a test can
    // look at a menu without picking from it.
    menus << texts;
    if (menuChoices.empty())
        return -1;
    const QString choice = menuChoices.front();
    // The choice is used up even if no entry matches, so it cannot slip into the next menu.
    menuChoices.pop_front();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).text == choice && entries.at(i).enabled)
            return i;
    return -1;
}

namespace {
// Shared by the open and the save dialog, which draw on one queue: a test lists the names in the
// order the dialogs appear, whichever kind they are.
QString nextFileName(std::deque<QString>& fileNames) {
    if (fileNames.empty())
        return {};
    QString name = fileNames.front();
    fileNames.pop_front();
    return name;
}
} // namespace

QString ScriptedDialogs::openFileName(QWidget*, const QString&, const QString& filter,
                                      const QString& start) {
    fileFilters << filter;
    fileStarts << start;
    return nextFileName(fileNames);
}

QString ScriptedDialogs::saveFileName(QWidget*, const QString&, const QString& filter,
                                      const QString& start) {
    fileFilters << filter;
    fileStarts << start;
    return nextFileName(fileNames);
}

std::optional<int> ScriptedDialogs::chooseOption(QWidget*, const QString& text,
                                                 const QStringList& offered, int) {
    choiceTexts << text;
    options << offered;
    if (optionChoices.empty())
        return static_cast<int>(offered.size()) - 1;
    const std::optional<int> answer = optionChoices.front();
    optionChoices.pop_front();
    return answer;
}

std::optional<ProjectId>
ScriptedDialogs::chooseProject(QWidget*, const std::vector<ProjectInfo>& projects, ProjectId) {
    // Keeps a copy of the whole list for the test to inspect. The scripted project is returned
    // without checking that the list holds it.
    projectLists << projects;
    if (projectChoices.empty())
        return std::nullopt;
    const std::optional<ProjectId> answer = projectChoices.front();
    projectChoices.pop_front();
    return answer;
}
