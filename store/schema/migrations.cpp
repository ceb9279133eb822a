#include "schema/migrations.h"

#include "serverroutines.h"
#include "sqliteresult.h"
#include "sqlresource.h"
#include "storeerror.h"

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The tables and columns every part of the program relies on: a store that lacks any of them is
// not ours, whatever its version.
struct TableShape {
    const char* table;
    QStringList columns;
};

const TableShape Shapes[] = {
    {"points",
     {QStringLiteral("id"), QStringLiteral("dprid"), QStringLiteral("pcode"),
      QStringLiteral("pname"), QStringLiteral("memo"), QStringLiteral("px"), QStringLiteral("py"),
      QStringLiteral("isbegin"), QStringLiteral("isend"), QStringLiteral("status")}},
    {"edges",
     {QStringLiteral("id"), QStringLiteral("ecode"), QStringLiteral("pcode1"),
      QStringLiteral("pcode2"), QStringLiteral("pname1"), QStringLiteral("pname2"),
      QStringLiteral("relation"), QStringLiteral("length"), QStringLiteral("memo"),
      QStringLiteral("dprid"), QStringLiteral("lengthcal"), QStringLiteral("status"),
      QStringLiteral("lengthdy")}},
    {"islink", {QStringLiteral("pa"), QStringLiteral("pb")}},
    {"path",
     {QStringLiteral("id"), QStringLiteral("pcode"), QStringLiteral("subpcode"),
      QStringLiteral("ecode")}},
};

const QString VersionTable = QStringLiteral("lumbrel_schema");

// What differs between the engines, side by side: where their migrations stand, how a migration's
// transaction begins (taking what keeps a second program from migrating at the same time), how a
// store is named in messages and how a store that is not ours is told.
struct EngineSchema {
    const char* folder;
    QStringList begin;
    const char* named;         // %1: the store's name
    const char* missingTable;  // %1: the store named, %2: the table
    const char* missingColumn; // %1: the store named, %2: the table, %3: the column
};

const EngineSchema SqliteSchema{
    ":/schema/sqlite",
    // The write lock at once: a second program waits for it, then finds the store migrated.
    {QStringLiteral("BEGIN IMMEDIATE")},
    "数据库文件“%1”",
    "“%1”不是有效的数据库文件：缺少表 %2。",
    "“%1”不是有效的数据库文件：表 %2 缺少列 %3。",
};

const EngineSchema PostgresSchema{
    ":/schema/postgresql",
    // A lock of the transaction's own, the same number in every program: a second program waits
    // for it, then finds the store made or migrated. Creating tables takes no lock on their
    // names beforehand.
    // The notices of what was already there or absent, which a migration meets by design, are
    // not printed.
    {QStringLiteral("BEGIN"), QStringLiteral("SET LOCAL client_min_messages = warning"),
     QStringLiteral("select pg_advisory_xact_lock(7360143219865)")},
    "服务器上的数据库“%1”",
    "%1不是本程序的数据库：缺少表 %2。其中的数据没有改动。",
    "%1不是本程序的数据库：表 %2 缺少列 %3。其中的数据没有改动。",
};

const EngineSchema& schemaOf(SchemaEngine engine) {
    return engine == SchemaEngine::Sqlite ? SqliteSchema : PostgresSchema;
}

// The migrations' resources of `engine` in their order, the n-th one holding version n.
const QStringList& migrationFiles(SchemaEngine engine) {
    static const auto list = [](SchemaEngine of) {
        const QString folder = QString::fromLatin1(schemaOf(of).folder);
        QStringList files =
            QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
        for (QString& file : files)
            file = folder + QLatin1Char('/') + file;
        return files;
    };
    static const QStringList sqlite = list(SchemaEngine::Sqlite);
    static const QStringList postgres = list(SchemaEngine::Postgres);
    return engine == SchemaEngine::Sqlite ? sqlite : postgres;
}

// The store's tables of ours (the graph's four and the version's) with their columns in lower
// case; a table absent has none.
using Layout = QHash<QString, QStringList>;

// A store file's layout. Throws StoreError when the file cannot be read as a database.
Layout fileLayout(QSqlDatabase& connection, const QString& fileName) {
    Layout layout;
    QSqlQuery query(connection);
    QStringList tables{VersionTable};
    for (const TableShape& shape : Shapes)
        tables << QString::fromLatin1(shape.table);
    for (const QString& table : tables) {
        if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table))) {
            // Only a file the engine cannot read as a database is called invalid; a store that
            // cannot be read here (locked, in a read-only folder) is told as such.
            const QSqlError error = query.lastError();
            const int result = SqliteResult::primary(error.nativeErrorCode().toInt());
            const bool notAStore =
                result == SqliteResult::Corrupt || result == SqliteResult::NotADatabase;
            throw StoreError((notAStore ? QStringLiteral("“%1”不是有效的数据库文件：%2")
                                        : QStringLiteral("无法读取数据库文件“%1”：%2"))
                                 .arg(fileName, sqlErrorText(error)));
        }
        while (query.next())
            layout[table] << query.value(1).toString().toLower();
    }
    return layout;
}

// A server database's layout. Throws StoreError when it cannot be read.
Layout serverLayout(QSqlDatabase& connection, const QString& named) {
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("select table_name, column_name from information_schema.columns"
                                   " where table_schema = current_schema() and table_name in"
                                   " ('points', 'edges', 'islink', 'path', 'lumbrel_schema')")))
        throw StoreError(
            QStringLiteral("无法读取%1：%2").arg(named, sqlErrorText(query.lastError())));
    Layout layout;
    while (query.next())
        layout[query.value(0).toString().toLower()] << query.value(1).toString().toLower();
    return layout;
}

// The version a store of `layout` holds: the recorded one, else 1.
int storedVersion(QSqlDatabase& connection, const Layout& layout, const QString& named) {
    if (!layout.contains(VersionTable))
        return 1;
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("select max(version) from lumbrel_schema")))
        throw StoreError(
            QStringLiteral("无法读取%1：%2").arg(named, sqlErrorText(query.lastError())));
    return query.next() && !query.isNull(0) ? query.value(0).toInt() : 1;
}

// Throws StoreError when a store of `layout` is not ours.
void checkShape(const Layout& layout, const EngineSchema& schema, const QString& name) {
    for (const TableShape& shape : Shapes) {
        const QString table = QString::fromLatin1(shape.table);
        const QStringList present = layout.value(table);
        if (present.isEmpty())
            throw StoreError(QString::fromUtf8(schema.missingTable).arg(name, table));
        for (const QString& column : shape.columns)
            if (!present.contains(column))
                throw StoreError(QString::fromUtf8(schema.missingColumn).arg(name, table, column));
    }
}

void refuseNewer(int version, SchemaEngine engine, const QString& named) {
    const int program = programSchemaVersion(engine);
    if (version > program)
        throw StoreError(QStringLiteral("%1由更新版本的本程序建立（结构版本 %2，本程序支持到 "
                                        "%3），本程序不能打开它。其中的数据没有改动。")
                             .arg(named)
                             .arg(version)
                             .arg(program));
}

QStringList recordStatements(int version) {
    return {QStringLiteral("delete from lumbrel_schema"),
            QStringLiteral("insert into lumbrel_schema (version) values (%1)").arg(version)};
}

// Runs `statements` on `connection` in their order; answers the first failure's text, empty when
// all ran.
QString runAll(QSqlDatabase& connection, const QStringList& statements) {
    QSqlQuery query(connection);
    for (const QString& statement : statements)
        if (!query.exec(statement))
            return sqlErrorText(query.lastError());
    return {};
}

// Brings the store on `connection` to the program's version in one transaction, after taking what
// keeps another program from doing the same meanwhile and reading the store again. `read` answers
// its layout; `mayCreate`, whether an empty one becomes a new store. Throws StoreError, the store
// as it was.
template <typename Read>
void migrateInTransaction(QSqlDatabase& connection, SchemaEngine engine, const QString& name,
                          const QString& named, Read read, bool mayCreate) {
    const EngineSchema& schema = schemaOf(engine);
    const int program = programSchemaVersion(engine);
    QString failure = runAll(connection, schema.begin);
    if (!failure.isEmpty()) {
        QSqlQuery(connection).exec(QStringLiteral("ROLLBACK")); // when it began all the same
        throw StoreError(QStringLiteral("无法把%1升级到本程序的结构版本 %2：%3")
                             .arg(named)
                             .arg(program)
                             .arg(failure));
    }
    try {
        const Layout layout = read();
        const bool empty =
            std::none_of(std::begin(Shapes), std::end(Shapes),
                         [&layout](const TableShape& shape) {
                             return layout.contains(QString::fromLatin1(shape.table));
                         }) &&
            !layout.contains(VersionTable);
        if (mayCreate && empty) {
            failure = runAll(connection, newStoreStatements(engine));
            if (!failure.isEmpty())
                throw StoreError(
                    QStringLiteral("无法在%1中建立本程序的表：%2").arg(named, failure));
        } else {
            const int from = storedVersion(connection, layout, named);
            refuseNewer(from, engine, named);
            checkShape(layout, schema, name);
            // Another program may have migrated it meanwhile.
            if (from < program) {
                QStringList statements;
                for (int version = from + 1; version <= program; ++version)
                    statements << migrationStatements(engine, version);
                failure = runAll(connection, statements + recordStatements(program));
                if (!failure.isEmpty())
                    throw StoreError(QStringLiteral("无法把%1从结构版本 %2 升级到 %3，"
                                                    "其中的数据没有改动：%4")
                                         .arg(named)
                                         .arg(from)
                                         .arg(program)
                                         .arg(failure));
            }
        }
    } catch (const StoreError&) {
        QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
        throw;
    }
    QSqlQuery commit(connection);
    if (!commit.exec(QStringLiteral("COMMIT"))) {
        const QString text = sqlErrorText(commit.lastError());
        QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
        throw StoreError(QStringLiteral("无法把%1升级到本程序的结构版本 %2：%3")
                             .arg(named)
                             .arg(program)
                             .arg(text));
    }
}

} // namespace

int programSchemaVersion(SchemaEngine engine) {
    return int(migrationFiles(engine).size());
}

QStringList migrationStatements(SchemaEngine engine, int version) {
    const QStringList& files = migrationFiles(engine);
    if (version < 1 || version > files.size())
        throw StoreError(QStringLiteral("内部资源缺失：结构版本 %1 的迁移").arg(version));
    return statementsOf(files.at(version - 1));
}

QStringList newStoreStatements(SchemaEngine engine) {
    QStringList statements;
    const int program = programSchemaVersion(engine);
    for (int version = 1; version <= program; ++version)
        statements << migrationStatements(engine, version);
    statements << recordStatements(program);
    statements << statementsOf(QStringLiteral(":/sql/demo.sql"));
    return statements;
}

void migrateFileStore(QSqlDatabase& connection, const QString& fileName) {
    const SchemaEngine engine = SchemaEngine::Sqlite;
    const QString named = QString::fromUtf8(SqliteSchema.named).arg(fileName);
    // Read first, outside a transaction: a store at the program's version takes no write lock.
    const Layout layout = fileLayout(connection, fileName);
    const int version = storedVersion(connection, layout, named);
    refuseNewer(version, engine, named);
    checkShape(layout, SqliteSchema, fileName);
    if (version == programSchemaVersion(engine))
        return;
    migrateInTransaction(
        connection, engine, fileName, named,
        [&connection, &fileName] { return fileLayout(connection, fileName); }, false);
}

void migrateServerStore(QSqlDatabase& connection, const QString& shown) {
    const SchemaEngine engine = SchemaEngine::Postgres;
    const QString named = QString::fromUtf8(PostgresSchema.named).arg(shown);
    const auto read = [&connection, &named] { return serverLayout(connection, named); };
    const Layout layout = read();
    bool current = false;
    if (!layout.isEmpty()) {
        const int version = storedVersion(connection, layout, named);
        refuseNewer(version, engine, named);
        checkShape(layout, PostgresSchema, named);
        current = version == programSchemaVersion(engine);
    }
    if (!current)
        migrateInTransaction(connection, engine, named, named, read, true);
    // A store of this version whose wave function was changed or dropped by hand gets it back;
    // one of the same program is only read.
    refreshServerRoutines(connection);
}
