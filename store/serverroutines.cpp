#include "serverroutines.h"

#include "sqlresource.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QStringList& routinesFile() {
    static const QStringList file = statementsOf(QStringLiteral(":/sql/routines_pg.sql"));
    return file;
}

// The body of the version mark for the file's routines.
QString versionBody() {
    const QStringList& file = routinesFile();
    const QByteArray digest =
        QCryptographicHash::hash(file.join(QLatin1Char('\n')).toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(32);
    return QStringLiteral("SELECT '%1'").arg(QString::fromLatin1(digest));
}

} // namespace

QStringList serverRoutineStatements() {
    const QStringList& file = routinesFile();
    static const QRegularExpression routine(QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+)"));
    QStringList statements;
    for (const QString& statement : file) {
        const QRegularExpressionMatch match = routine.match(statement);
        if (match.hasMatch())
            statements << QStringLiteral("DROP FUNCTION IF EXISTS %1").arg(match.captured(1));
    }
    statements << file;
    statements << QStringLiteral("CREATE OR REPLACE FUNCTION lumbrel_routines_version() RETURNS"
                                 " text LANGUAGE sql IMMUTABLE AS $$%1$$")
                      .arg(versionBody());
    return statements;
}

bool serverRoutinesCurrent(QSqlDatabase& connection) {
    // The bodies the store should hold, by function: the file's and the mark's.
    static const QRegularExpression routine(
        QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+).*?\\$\\$(.*)\\$\\$"),
        QRegularExpression::DotMatchesEverythingOption);
    QHash<QString, QString> wanted;
    for (const QString& statement : serverRoutineStatements()) {
        const QRegularExpressionMatch match = routine.match(statement);
        if (match.hasMatch())
            wanted.insert(match.captured(1).toLower(), match.captured(2));
    }
    QSqlQuery query(connection);
    query.prepare(QStringLiteral("select proname, prosrc from pg_proc join pg_namespace on"
                                 " pg_namespace.oid = pg_proc.pronamespace where nspname ="
                                 " current_schema() and proname like 'lumbrel\\_%'"));
    if (!query.exec())
        return false;
    qsizetype matching = 0;
    while (query.next()) {
        const auto body = wanted.constFind(query.value(0).toString());
        if (body == wanted.cend())
            continue;
        if (*body != query.value(1).toString())
            return false;
        ++matching;
    }
    return matching == wanted.size();
}

bool refreshServerRoutines(QSqlDatabase& connection) {
    if (serverRoutinesCurrent(connection))
        return true;
    if (!connection.transaction())
        return false;
    QSqlQuery query(connection);
    for (const QString& statement : serverRoutineStatements())
        if (!query.exec(statement)) {
            query.finish();
            connection.rollback();
            return false;
        }
    query.finish();
    if (!connection.commit()) {
        connection.rollback();
        return false;
    }
    return true;
}
