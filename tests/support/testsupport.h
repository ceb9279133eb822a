#pragma once

#include "dialogs.h"
#include "storesupport.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>

// Dialogs that answer from a script and record what they were shown.
class ScriptedDialogs final : public Dialogs {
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

    // Files the next file dialogs return, in order; none left means the user cancels.
    std::deque<QString> fileNames;
    QStringList fileFilters; // the filters the file dialogs offered
    QStringList fileStarts;  // where the file dialogs opened

    // Answers for the next input dialogs, in order; nothing means the user cancels.
    std::deque<std::optional<QString>> inputs;
    // Answers for confirmations (none left: yes), whole numbers (none left: the value offered),
    // point texts (none left: cancel) and menus (the entry's text; none left: no choice).
    std::deque<bool> confirmations;
    std::deque<std::optional<int>> integers;
    std::deque<std::optional<PointText>> pointTexts;
    std::deque<QString> menuChoices;
    // Answers for the choices among options (an index; nothing: cancel; none left: the last
    // option) and for the project lists (nothing: cancel; none left: cancel).
    std::deque<std::optional<int>> optionChoices;
    std::deque<std::optional<ProjectId>> projectChoices;
    // Factors chosen with a confirmation, in order; none left: the confirmations' answer, yes
    // taking the preset factor. Those questions are recorded in `questions` too.
    std::deque<std::optional<int>> factors;
    // Answers of confirmations with an option: ticked or not, nothing for cancel; none left: the
    // confirmations' answer, yes leaving the option unticked. The options offered are recorded
    // in `tickOptions`, the questions in `questions`.
    std::deque<std::optional<bool>> optionAnswers;
    QStringList tickOptions;
    // Choices made with a confirmation (the chosen text, or its beginning), in order; none left:
    // the confirmations' answer, yes taking the preset choice. Those questions are recorded in
    // `questions` too, the choices offered in `offeredChoices`.
    std::deque<std::optional<QString>> choices;
    QList<QStringList> offeredChoices;
    QList<int> presetChoices; // the index each confirmation with a choice offered first

    QStringList messages;
    // Runs while each message shows, after it is recorded.
    std::function<void(const QString&)> onMessage;
    QStringList inputCaptions;
    QStringList inputPrompts;
    QStringList openedDocuments;
    QStringList questions;      // confirmations asked
    QList<int> offeredValues;   // values the number inputs offered
    QList<int> presetFactors;   // the factors the confirmations with a factor offered first
    QList<QStringList> menus;   // the entries of each menu shown
    QStringList choiceTexts;    // the texts of the choices asked
    QList<QStringList> options; // the options of each choice asked
    QList<std::vector<ProjectInfo>> projectLists; // the projects each list showed
    QStringList inputValues;                      // the values the text inputs offered
};
