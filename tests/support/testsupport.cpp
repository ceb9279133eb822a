#include "testsupport.h"

#include "database.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <cstdlib>

namespace {

// CTest's SKIP_RETURN_CODE for the server runs.
constexpr int SkippedExitCode = 77;

QString serverAddress() {
    return qEnvironmentVariable("LUMBREL_TEST_PG");
}

// The address of `database` on the test server.
QString addressOf(const QString& database) {
    QUrl url(serverAddress());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

// A connection to the server's own database, which creates and drops the tests' databases.
QSqlDatabase adminConnection() {
    const QString name = QStringLiteral("lumbrel-test-admin");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    const QUrl url(serverAddress());
    connection.setHostName(QUrlQuery(url).queryItemValue(QStringLiteral("host")));
    if (connection.hostName().isEmpty())
        connection.setHostName(url.host());
    if (url.port() > 0)
        connection.setPort(url.port());
    connection.setUserName(url.userName());
    connection.setDatabaseName(url.path().mid(1));
    if (!connection.open())
        qFatal("test server %s: %s", qPrintable(serverAddress()),
               qPrintable(connection.lastError().text()));
    return connection;
}

void runAdmin(const QString& sql) {
    QSqlQuery query(adminConnection());
    if (!query.exec(sql))
        qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
}

// The window keeps recent files and folders in the settings: no test writes the user's own.
void useTestSettings() {
    QStandardPaths::setTestModeEnabled(true);
}

} // namespace
Q_CONSTRUCTOR_FUNCTION(useTestSettings)

QString refuseInStore(Database& db, const QString& table, const QString& event,
                      const QString& message, const QString& when) {
    static int made = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++made);
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" when (%1)").arg(when);
    if (db.dialect() == Database::Dialect::Postgres) {
        db.exec(QStringLiteral("create function %1() returns trigger language plpgsql as"
                               " $$ begin raise exception '%2'; end $$")
                    .arg(name, message));
        db.exec(QStringLiteral("create trigger %1 before %2 on %3 for each row%4 execute"
                               " function %1()")
                    .arg(name, event, table, condition));
    } else {
        db.exec(QStringLiteral("create trigger %1 before %2 on %3%4 begin select raise(abort,"
                               " '%5'); end")
                    .arg(name, event, table, condition, message));
    }
    return name;
}

void allowInStore(Database& db, const QString& table, const QString& name) {
    db.exec(db.spelled(QStringLiteral("drop trigger %1").arg(name),
                       QStringLiteral("drop trigger %1 on %2").arg(name, table)));
}

bool tellsStoreError(const QString& shown, const QString& raised) {
    return testsOnServer() ? shown.contains(raised) : shown == raised;
}

bool testsOnServer() {
    static const bool onServer = [] {
        if (qEnvironmentVariable("LUMBREL_TEST_ENGINE") != QLatin1String("postgresql"))
            return false;
        if (serverAddress().isEmpty()) {
            std::fprintf(stderr, "LUMBREL_TEST_PG is not set: no test server (tools/pgserver.sh "
                                 "starts one; test.sh does so)\n");
            std::exit(SkippedExitCode);
        }
        return true;
    }();
    return onServer;
}

TempWorkDir::TempWorkDir() : m_previous(QDir::currentPath()) {
    QDir::setCurrent(m_dir.path());
    if (!testsOnServer())
        return;
    static int counter = 0;
    m_database =
        QStringLiteral("lumbrel_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    runAdmin(QStringLiteral("create database %1").arg(m_database));
    Database::setDefaultStore(addressOf(m_database));
}

TempWorkDir::~TempWorkDir() {
    QDir::setCurrent(m_previous);
    if (m_database.isEmpty())
        return;
    Database::setDefaultStore(QString::fromLatin1(Database::DefaultFileName));
    runAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
}

QString TempWorkDir::store() const {
    return m_database.isEmpty() ? file(QString::fromLatin1(Database::DefaultFileName))
                                : addressOf(m_database);
}

void ScriptedDialogs::message(QWidget*, const QString& text) {
    messages << text;
    if (onMessage)
        onMessage(text);
}

std::optional<QString> ScriptedDialogs::inputText(QWidget*, const QString& caption,
                                                  const QString& prompt, const QString& value) {
    inputCaptions << caption;
    inputPrompts << prompt;
    inputValues << value;
    if (inputs.empty())
        return std::nullopt;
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
    if (confirmations.empty())
        return true;
    const bool answer = confirmations.front();
    confirmations.pop_front();
    return answer;
}

std::optional<int> ScriptedDialogs::confirmWithFactor(QWidget* owner, const QString& text,
                                                      const QList<int>& offered, int preset) {
    presetFactors << preset;
    if (factors.empty())
        return confirm(owner, text) ? std::optional<int>(preset) : std::nullopt;
    questions << text;
    const std::optional<int> answer = factors.front();
    factors.pop_front();
    if (answer && !offered.contains(*answer))
        qFatal("factor %d is not offered", *answer);
    return answer;
}

std::optional<bool> ScriptedDialogs::confirmWithOption(QWidget* owner, const QString& text,
                                                       const QString& option) {
    tickOptions << option;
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
    const std::optional<QString> answer = choices.front();
    choices.pop_front();
    if (!answer)
        return std::nullopt;
    for (int i = 0; i < offered.size(); ++i)
        if (offered.at(i).startsWith(*answer))
            return i;
    qFatal("choice %s is not offered", qPrintable(*answer));
}

std::optional<int> ScriptedDialogs::inputInteger(QWidget*, const QString& caption,
                                                 const QString& prompt, int value) {
    inputCaptions << caption;
    inputPrompts << prompt;
    offeredValues << value;
    if (integers.empty())
        return value;
    const std::optional<int> answer = integers.front();
    integers.pop_front();
    return answer;
}

std::optional<PointText> ScriptedDialogs::editPointText(QWidget*, const QString& caption,
                                                        const PointText&) {
    inputCaptions << caption;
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
    menus << texts;
    if (menuChoices.empty())
        return -1;
    const QString choice = menuChoices.front();
    menuChoices.pop_front();
    for (int i = 0; i < entries.size(); ++i)
        if (entries.at(i).text == choice && entries.at(i).enabled)
            return i;
    return -1;
}

namespace {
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
    projectLists << projects;
    if (projectChoices.empty())
        return std::nullopt;
    const std::optional<ProjectId> answer = projectChoices.front();
    projectChoices.pop_front();
    return answer;
}
