#include "storeengine.h"

#include "postgresengine.h"
#include "sqliteengine.h"
#include "storename.h"

std::unique_ptr<StoreEngine> StoreEngine::forName(const QString& name) {
    const StoreName parsed = StoreName::parse(name);
    if (parsed.server)
        return std::make_unique<PostgresEngine>(parsed);
    return std::make_unique<SqliteEngine>(parsed.file);
}

const std::vector<TableShape>& storeTableShapes() {
    static const std::vector<TableShape> shapes{
        {"points",
         {QStringLiteral("id"), QStringLiteral("dprid"), QStringLiteral("pcode"),
          QStringLiteral("pname"), QStringLiteral("memo"), QStringLiteral("px"),
          QStringLiteral("py"), QStringLiteral("isbegin"), QStringLiteral("isend"),
          QStringLiteral("status")}},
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
    return shapes;
}
