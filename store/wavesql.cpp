#include "wavesql.h"

#include "database.h"
#include "storeengine.h"

// The file engine's texts, then the server's, field by field in the same order. Where they
// differ: a server allows one reference to the recursive table of a walk (both directions in one
// lateral look-up) and no table after "in"; it types the first row of a walk only when told; it
// spells "is not" for values "is distinct from"; and it keeps the frontier's edges and their
// arrivals in the connection's own table `lumbrel_frontier` as well
// (store/schema/postgresql/0003_wave_function.sql tells why), so that every statement moving an
// edge on or off the frontier writes it there too and answers the number of edges it changed as its
// row.

const WaveSql& WaveSql::sqlite() {
    static const WaveSql sql{
        .clearIslink = QStringLiteral("delete from islink "),
        .touchingPoint = QStringLiteral("select * from islink where pa=?  or pb=?"),
        // Every point reachable from the first value over the rows, each listed once by the
        // engine's own queue (both directions of a row looked up by their indexes), then every
        // row at one of them collapsed to the second and third values.
        .flood =
            QStringLiteral("with recursive reached(p) as (select ?"
                           " union select pb from islink join reached on pa=p"
                           " union select pa from islink join reached on pb=p)"
                           " update islink set pa=?, pb=? from reached where islink.pa=reached.p or"
                           " islink.pb=reached.p"),
        // The edges' ends, each collapsed where the start point reaches it: a one-way edge is
        // walked from its first end only, so its ends may be reached apart.
        .fillCollapsed = QStringLiteral(
            "with recursive reached(p) as (select ?"
            " union select pcode2 from edges join reached on dprid=? and Relation=TRUE and"
            " pcode1=p"
            " union select pcode1 from edges join reached on dprid=? and Relation=TRUE and"
            " pcode2=p and oneway=0)"
            " insert into islink (pa,pb) select case when pcode1 in reached then ? else pcode1"
            " end, case when pcode2 in reached then ? else pcode2 end from edges"
            " where Relation=TRUE and dprid=? order by id"),
        .connectedEdgeAt = QStringLiteral(
            "select exists(select 1 from edges where dprid=? and Relation=TRUE and pcode1=?)"
            " or exists(select 1 from edges where dprid=? and Relation=TRUE and pcode2=?)"
            " as touched"),

        // A file is held whole by its write transaction already.
        .holdRows = {},
        .frontierTable = {},
        .resetPoints = QStringLiteral("update points set status=0 where status is distinct from 0"),
        .resetEdges = QStringLiteral("update edges set status=0 where status is distinct from 0"),
        .copyLengths =
            QStringLiteral("update edges set lengthDy=%1 where lengthDy is distinct from %1"),
        .copyLengthsOnly =
            QStringLiteral("update edges set lengthDy=%1 where lengthDy is distinct from %1"),
        .clearPath = QStringLiteral("delete from path "),

        // The frontier's nearest arrivals: the edges whose arrival is the smallest, in the
        // store's order. Both halves are look-ups in the frontier's index.
        .arrivals = QStringLiteral(
            "select id, ecode, pcode1, pcode2, lengthDy from edges"
            " where dprid=? and Relation=TRUE and status=1 and lengthDy="
            "(select min(lengthDy) from edges where dprid=? and Relation=TRUE and status=1)"
            " order by id"),
        // An unreached point becomes reached; the count of rows changed tells whether it was.
        .reach = QStringLiteral("update points set status=2 where dprid=? and pcode=? and"
                                " status=0"),
        .addPathRow = QStringLiteral("insert into path (pcode,subpcode,ecode)  values (?,?,?)"),
        // Each connected edge at the point counts one more reached end: 0 joins the frontier,
        // its arrival the clock plus its length; 1 leaves it with what remained. The edges whose
        // first end is the point, then those whose second end only is the point, each by its own
        // index; an edge from the point to itself counts once. A one-way edge is entered from
        // its first end only: at its second end it leaves the frontier, and is not entered there.
        .incidentFirst =
            QStringLiteral("update edges set status=status+1,"
                           " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
                           " where dprid=? and Relation=TRUE and pcode1=? and status in (0,1)"),
        .incidentSecond =
            QStringLiteral("update edges set status=status+1,"
                           " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
                           " where dprid=? and Relation=TRUE and pcode2=? and pcode1 is not ? and"
                           " status in (0,1) and (oneway=0 or status=1)"),
        .leave = QStringLiteral(
            "update edges set status=2, lengthDy=lengthDy-? where id=? and status=1"),

        .settle = QStringLiteral("update edges set lengthDy=lengthDy-? where dprid=?"
                                 " and Relation=TRUE and status=1"),
        // The end point's route: the edge that reached it, then the rows of the points before,
        // followed back to the start point (which has none), written in route order. The depth
        // stays below the number of `path` rows, so rows that lead round in a circle end the
        // walk too.
        .endRoute = QStringLiteral(
            "with recursive back(subpcode, ecode, depth) as ("
            " select ?, ?, 0"
            " union all select p.subpcode, p.ecode, b.depth+1 from path as p join back as b"
            " on p.pcode=b.subpcode where b.depth<(select count(*) from path))"
            " insert into path (pcode,subpcode,ecode) select ?, subpcode, ecode from back"
            " order by depth desc"),

        .iterations = {},

        // The frontier edges whose first end is the point, then those whose second end only
        // is, each half a seek in its own index (the unary plus keeps the engine from the
        // frontier's index, which would walk the whole frontier).
        .joined = QStringLiteral(
            "select id, 1, lengthDy, pcode2 from edges"
            " where dprid=?1 and Relation=TRUE and pcode1=?2 and +status=1"
            " union all select id, 0, lengthDy, pcode1 from edges"
            " where dprid=?1 and Relation=TRUE and pcode2=?2 and pcode1 is not ?2 and"
            " +status=1"),
    };
    return sql;
}

const WaveSql& WaveSql::postgres() {
    // The tail of every statement that moves edges on or off the frontier: the frontier's own
    // table follows, and the count of edges changed is the answer.
    static const QString movedTail =
        QStringLiteral(" returning id, status, lengthDy),"
                       " joined as (insert into lumbrel_frontier (id, lengthDy)"
                       " select id, lengthDy from moved where status=1),"
                       " gone as (delete from lumbrel_frontier as f using moved as m"
                       " where f.id=m.id and m.status=2)"
                       " select count(*) from moved");
    static const WaveSql sql{
        .clearIslink = QStringLiteral("delete from islink "),
        .touchingPoint = QStringLiteral("select * from islink where pa=?  or pb=?"),
        .flood =
            QStringLiteral("with recursive reached(p) as (select cast(? as varchar)"
                           " union select n.q from reached cross join lateral"
                           " (select pb as q from islink where pa=reached.p"
                           " union all select pa from islink where pb=reached.p) as n)"
                           " update islink set pa=?, pb=? from reached where islink.pa=reached.p or"
                           " islink.pb=reached.p"),
        .fillCollapsed = QStringLiteral(
            "with recursive reached(p) as (select cast(? as varchar)"
            " union select n.q from reached cross join lateral"
            " (select pcode2 as q from edges where dprid=? and Relation=TRUE and"
            " pcode1=reached.p"
            " union all select pcode1 from edges where dprid=? and Relation=TRUE and"
            " pcode2=reached.p and oneway=0) as n)"
            " insert into islink (pa,pb) select case when pcode1 in (select p from reached)"
            " then ? else pcode1 end, case when pcode2 in (select p from reached) then ?"
            " else pcode2 end from edges where Relation=TRUE and dprid=? order by id"),
        .connectedEdgeAt = QStringLiteral(
            "select exists(select 1 from edges where dprid=? and Relation=TRUE and pcode1=?)"
            " or exists(select 1 from edges where dprid=? and Relation=TRUE and pcode2=?)"
            " as touched"),

        // Another program's write of a row the wave only reaches later waits for the search
        // (or gives up, told in Chinese) instead of making the search's own write of it fail.
        .holdRows = QStringLiteral(
            "select (select count(*) from (select 1 from edges for no key update) as e)"
            " + (select count(*) from (select 1 from points for no key update) as p) as n"),
        .frontierTable = {QStringLiteral("create temporary table if not exists lumbrel_frontier"
                                         " (id integer primary key, lengthDy bigint)"),
                          QStringLiteral("create index if not exists lumbrel_frontier_by_arrival"
                                         " on lumbrel_frontier (lengthDy)"),
                          QStringLiteral("truncate lumbrel_frontier")},
        .resetPoints = QStringLiteral("update points set status=0 where status is distinct from 0"),
        .resetEdges = QStringLiteral("update edges set status=0 where status is distinct from 0"),
        // A server rewrites a row with every index entry it has: each edge that differs is
        // rewritten once, not once for its status and once for its length.
        .copyLengths = QStringLiteral("update edges set status=0, lengthDy=%1 where status is"
                                      " distinct from 0 or lengthDy is distinct from %1"),
        .copyLengthsOnly =
            QStringLiteral("update edges set lengthDy=%1 where lengthDy is distinct from %1"),
        .clearPath = QStringLiteral("delete from path "),

        // Looked up in the frontier's own table.
        .arrivals = QStringLiteral(
            "select e.id, e.ecode, e.pcode1, e.pcode2, f.lengthDy from lumbrel_frontier as f"
            " join edges as e on e.id=f.id where e.dprid=? and f.lengthDy="
            "(select min(lengthDy) from lumbrel_frontier) order by e.id"),
        .reach = QStringLiteral("update points set status=2 where dprid=? and pcode=? and"
                                " status=0"),
        .addPathRow = QStringLiteral("insert into path (pcode,subpcode,ecode)  values (?,?,?)"),
        .incidentFirst =
            QStringLiteral("with moved as (update edges set status=status+1,"
                           " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
                           " where dprid=? and Relation=TRUE and pcode1=? and status in (0,1)") +
            movedTail,
        .incidentSecond =
            QStringLiteral("with moved as (update edges set status=status+1,"
                           " lengthDy=case status when 0 then lengthDy+? else lengthDy-? end"
                           " where dprid=? and Relation=TRUE and pcode2=? and pcode1 is distinct"
                           " from ? and status in (0,1) and (oneway=0 or status=1)") +
            movedTail,
        .leave = QStringLiteral("with moved as (update edges set status=2, lengthDy=lengthDy-?"
                                " where id=? and status=1") +
                 movedTail,

        .settle = QStringLiteral("update edges set lengthDy=lengthDy-? where dprid=?"
                                 " and Relation=TRUE and status=1"),
        .endRoute = QStringLiteral(
            "with recursive back(subpcode, ecode, depth) as ("
            " select cast(? as varchar), cast(? as varchar), 0"
            " union all select p.subpcode, p.ecode, b.depth+1 from path as p join back as b"
            " on p.pcode=b.subpcode where b.depth<(select count(*) from path))"
            " insert into path (pcode,subpcode,ecode) select ?, subpcode, ecode from back"
            " order by depth desc"),

        // The wave's iterations as the server's own function
        // (store/schema/postgresql/0003_wave_function.sql).
        .iterations = QStringLiteral(
            "select wave_step, wave_clock, wave_iterations, wave_reached, wave_last_edge,"
            " wave_last_previous from lumbrel_wave_steps(cast(? as integer), cast(? as"
            " varchar), cast(? as bigint), cast(? as integer))"),

        // Both halves, in the file's order: the first ends, then the second ends, each by id.
        .joined = QStringLiteral(
            "select id, firstEnd, lengthDy, farEnd from ("
            "select id, 1 as firstEnd, lengthDy, pcode2 as farEnd from edges"
            " where dprid=? and Relation=TRUE and pcode1=? and status=1"
            " union all select id, 0, lengthDy, pcode1 from edges"
            " where dprid=? and Relation=TRUE and pcode2=? and pcode1 is distinct from ? and"
            " status=1) as j order by firstEnd desc, id"),
    };
    return sql;
}

const WaveSql& waveSqlOf(const Database& db) {
    return db.engine().waveSql();
}
