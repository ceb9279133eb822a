#include "enginestatements.h"

const EngineStatements SqliteStatements{
    // The write lock is taken at once (waiting for another program as any statement does), so
    // no statement of the transaction finds its reads overtaken by another's write.
    .begin = QStringLiteral("BEGIN IMMEDIATE"),
    .insertReturning = QString(),
    .rowByKey = QStringLiteral("SELECT * FROM %1 WHERE rowid=?"),
    .rowsAfter = QStringLiteral("select * from %1 where dprid=? and id>? order by id limit %2"),
    // The engine's "like" ignores the case of Latin letters.
    .pointsMatching = QStringLiteral(
        "select p.Pcode, p.Pname, w.text from points as p left join wholetexts as w"
        " on w.rowtable='points' and w.rowkey=p.id and w.col='Pname' where p.dprid=? and"
        " (p.Pcode like ? escape '\\' or p.Pname like ? escape '\\' or w.text like ?"
        " escape '\\') order by p.id limit ?"),
    // A file's column may hold any value.
    .lengthNotInt32 = QStringLiteral("select ecode, %1 as len from edges where dprid=?"
                                     " and Relation=TRUE and %1 is not null and"
                                     " (typeof(%1)<>'integer' or %1<-2147483648 or"
                                     " %1>2147483647) order by id limit 1"),
    .lastPointNumber =
        QStringLiteral("select max(cast(substr(Pcode, 2) as integer)) as last from points"
                       " where dprid=? and Pcode like 'P%' and substr(Pcode, 2) <> ''"
                       " and substr(Pcode, 2) not glob '*[^0-9]*'"),
};

const EngineStatements PostgresStatements{
    // Every command sees the store as committed when it began; a write that meets another
    // program's later committed change fails rather than overwriting it.
    .begin = QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ"),
    .insertReturning = QStringLiteral(" RETURNING *"),
    .rowByKey = QString(),
    // The server types the key after which to read as the column's, too narrow for the smallest
    // key there is, which begins the reading.
    .rowsAfter = QStringLiteral("select * from %1 where dprid=? and id>cast(? as bigint)"
                                " order by id limit %2"),
    // The server's "ilike" ignores the case of letters.
    .pointsMatching =
        QStringLiteral("select p.Pcode, p.Pname, w.text from points as p left join wholetexts"
                       " as w on w.rowtable='points' and w.rowkey=p.id and w.col='Pname'"
                       " where p.dprid=? and (p.Pcode ilike ? escape '\\' or p.Pname ilike ?"
                       " escape '\\' or w.text ilike ? escape '\\') order by p.id limit ?"),
    // A server's integer columns hold nothing else.
    .lengthNotInt32 = QStringLiteral("select ecode, %1 as len from edges where dprid=?"
                                     " and Relation=TRUE and %1 is not null and"
                                     " (%1<-2147483648 or %1>2147483647)"
                                     " order by id limit 1"),
    // Digits of any length: a number beyond 64 bits counts as the largest there is.
    .lastPointNumber =
        QStringLiteral("select cast(max(least(cast(substr(Pcode, 2) as numeric),"
                       " 9223372036854775807)) as bigint) as last from points"
                       " where dprid=? and Pcode like 'P%' and substr(Pcode, 2) ~ '^[0-9]+$'"),
};
