#pragma once

#include "dialogs.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <optional>

// Whether this run's stores are on a PostgreSQL server: LUMBREL_TEST_ENGINE=postgresql, the
// server named by LUMBREL_TEST_PG (tools/pgserver.sh starts one). Without that address such a
// run ends at once with the code CTest counts as skipped.
bool testsOnServer();

// Skips a test of what only a store in a file has (its log, its locks, its file).
#define SKIP_ON_SERVER()                                                                           \
    do {                                                                                           \
        if (testsOnServer())                                                                       \
            QSKIP("only a store in a file has this");                                              \
    } while (false)

class Database;

// Makes the store refuse every `event` (INSERT, UPDATE, UPDATE OF column, DELETE) on rows of
// `table` for which `when` holds (a condition on NEW or OLD; empty: every row) with the error
// `message`, as a full disk or a lock would: a trigger, spelled for the store's engine. Answers
// its name, for allowInStore().
QString refuseInStore(Database& db, const QString& table, const QString& event,
                      const QString& message, const QString& when = {});
// Drops refuseInStore()'s trigger `name` on `table`.
void allowInStore(Database& db, const QString& table, const QString& name);
// Whether `shown` tells the store's error `raised`: the engine's words themselves from a file,
// inside the Chinese message about the server (which holds them in brackets) from a server.
bool tellsStoreError(const QString& shown, const QString& raised);

// Makes a fresh temporary folder the working directory for as long as it lives. On a server, also
// a fresh database, which Database() opens meanwhile, dropped afterwards.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    // The name of the store Database() opens: lumbrel.mdb here, or the fresh server database.
    QString store() const;

private:
    QString m_previous;
    QTemporaryDir m_dir;
    QString m_database; // the fresh server database, empty on SQLite
};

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
