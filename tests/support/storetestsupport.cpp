/*
 * Gives each test a store of its own, in a file or on a PostgreSQL server, and lets it make chosen
 * writes fail. testsOnServer() settles the engine once, and the other functions branch on it. On a
 * server, TempWorkDir creates a database over a separate admin connection and makes it the default
 * store, then undoes both in reverse when it goes. Trouble with the admin connection ends the test
 * program, since no test could run meaningfully after it.
 */
#include "storetestsupport.h"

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
    // Only the path changes, so user, host, port and query stay as given: a path of /admin becomes
    // /lumbrel_test_42_1.
    QUrl url(serverAddress());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

// A connection to the server's own database, which creates and drops the tests' databases.
QSqlDatabase adminConnection() {
    // Opened once under this name and then found again by it. Qt ties a connection to the thread
    // that made it, so the calls belong on one thread.
    const QString name = QStringLiteral("lumbrel-test-admin");
    if (QSqlDatabase::contains(name))
        return QSqlDatabase::database(name);
    QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    const QUrl url(serverAddress());
    // A host in the query goes first, because a socket directory has slashes and cannot stand in
    // the host part of an address.
    connection.setHostName(QUrlQuery(url).queryItemValue(QStringLiteral("host")));
    if (connection.hostName().isEmpty())
        connection.setHostName(url.host());
    if (url.port() > 0)
        connection.setPort(url.port());
    connection.setUserName(url.userName());
    // Drops the leading slash: /admin names the database admin.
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
// Runs while the program loads, before main(), so the test mode is on before any test starts.
Q_CONSTRUCTOR_FUNCTION(useTestSettings)

QString refuseInStore(Database& db, const QString& table, const QString& event,
                      const QString& message, const QString& when) {
    // Numbers the triggers across the process, refuse_1, refuse_2 and so on, so several can stand
    // on one table.
    static int made = 0;
    const QString name = QStringLiteral("refuse_%1").arg(++made);
    // A condition such as new.x > 3 becomes " when (new.x > 3)". Both engines take it just before
    // the trigger's action, so the same text serves both.
    const QString condition = when.isEmpty() ? QString() : QStringLiteral(" when (%1)").arg(when);
    // PostgreSQL needs a function for the trigger to run, made first and sharing its name. The
    // message goes into the SQL as it is: it must hold no single quote, and for the server no
    // percent sign, which raise reads as a placeholder.
    if (testsOnServer()) {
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
    // On the server a trigger's name belongs to its table, hence the table here. The function made
    // with it stays until the database is dropped.
    db.exec(testsOnServer() ? QStringLiteral("drop trigger %1 on %2").arg(name, table)
                            : QStringLiteral("drop trigger %1").arg(name));
}

bool tellsStoreError(const QString& shown, const QString& raised) {
    return testsOnServer() ? shown.contains(raised) : shown == raised;
}

bool testsOnServer() {
    // Decided at the first call and kept, so a later change of the environment has no effect.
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
    // The process id keeps test programs running side by side apart, and the counter keeps apart
    // the folders within one: the second in process 4711 gets lumbrel_test_4711_2.
    m_database =
        QStringLiteral("lumbrel_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    // The database must exist before its address becomes the default that Database() opens.
    runAdmin(QStringLiteral("create database %1").arg(m_database));
    Database::setDefaultStore(addressOf(m_database));
}

TempWorkDir::~TempWorkDir() {
    // Leaves the folder before m_dir, destroyed after this body, removes it; some systems refuse
    // to delete a current directory.
    QDir::setCurrent(m_previous);
    if (m_database.isEmpty())
        return;
    // Goes back to the plain file name, not to whatever default stood before.
    Database::setDefaultStore(QString::fromLatin1(Database::DefaultFileName));
    // Force ends sessions still connected to the database, which would otherwise make the drop
    // fail.
    runAdmin(QStringLiteral("drop database if exists %1 with (force)").arg(m_database));
}

QString TempWorkDir::store() const {
    return m_database.isEmpty() ? file(QString::fromLatin1(Database::DefaultFileName))
                                : addressOf(m_database);
}
