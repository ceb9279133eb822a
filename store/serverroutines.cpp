/*
 * Keeps a server store's functions equal to those the migrations define. The migrations are
 * scanned once for function definitions, and that list feeds both the comparison with the server's
 * catalogue and the statements that replace the functions. A refresh compares first and opens a
 * transaction only when something differs.
 */
#include "serverroutines.h"

#include "schema/migrations.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

const QRegularExpression& definition() {
    // Anchored and case-sensitive: a migration's statement counts as a definition only when it
    // begins with exactly these words.
    static const QRegularExpression routine(QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+)"));
    return routine;
}

// The latest definition of each function among the server's migrations, by name, in the order
// they were first defined.
const QStringList& routineDefinitions() {
    static const QStringList definitions = [] {
        QStringList names;
        QHash<QString, QString> latest;
        const int program = programSchemaVersion(SchemaEngine::Postgres);
        for (int version = 1; version <= program; ++version)
            for (const QString& statement : migrationStatements(SchemaEngine::Postgres, version)) {
                const QRegularExpressionMatch match = definition().match(statement);
                if (!match.hasMatch())
                    continue;
                // The name keeps its first place while the statement is overwritten: a function
                // defined in versions 1 and 3 stands where version 1 put it, with the body of
                // version 3.
                if (!latest.contains(match.captured(1)))
                    names << match.captured(1);
                latest.insert(match.captured(1), statement);
            }
        QStringList statements;
        for (const QString& name : names)
            statements << latest.value(name);
        return statements;
    }();
    return definitions;
}

} // namespace

QStringList serverRoutineStatements() {
    QStringList statements;
    for (const QString& statement : routineDefinitions())
        statements << QStringLiteral("DROP FUNCTION IF EXISTS %1")
                          .arg(definition().match(statement).captured(1));
    statements << routineDefinitions();
    return statements;
}

bool serverRoutinesCurrent(QSqlDatabase& connection) {
    // The bodies the store should hold, by function.
    static const QRegularExpression routine(
        QStringLiteral("^CREATE OR REPLACE FUNCTION (\\w+).*?\\$\\$(.*)\\$\\$"),
        QRegularExpression::DotMatchesEverythingOption);
    // Keys are in lower case because the server folds unquoted names that way. The body is what
    // stands between the first $$ and the last, line breaks included, as the catalogue's prosrc
    // holds it.
    QHash<QString, QString> wanted;
    for (const QString& statement : routineDefinitions()) {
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
        // Functions in the catalogue that the migrations do not define are passed over.
        const auto body = wanted.constFind(query.value(0).toString());
        if (body == wanted.cend())
            continue;
        if (*body != query.value(1).toString())
            return false;
        ++matching;
    }
    // A function the store lacks yields no row, so only the count reveals it: 2 matches of 3
    // wanted means not current.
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
            // The statement is ended before the transaction is; the rollback then brings back
            // functions already dropped.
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
