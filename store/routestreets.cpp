/*
 * Looks up names, positions, notes and bends for the points and edges of a route, and tells
 * whether a project's place is given in longitude and latitude. readRouteStreets hands its codes
 * to forChunks, which asks for them a few hundred at a time and passes each row to a lambda that
 * files it under its code. A code the project does not hold gets no entry, so callers must expect
 * gaps.
 */
#include "routestreets.h"

#include "dataset.h"
#include "edgebends.h"
#include "wholetexts.h"

#include <QSet>
#include <QVariantList>

namespace {

// Codes a statement asks for at most.
constexpr qsizetype CodesAStatement = 400;

// "(?,?,…)" for `count` values.
QString placeholders(qsizetype count) {
    // The first mark is written before the loop, so `count` must be 1 or more: 1 gives "(?)" and 3
    // gives "(?,?,?)". forChunks keeps to this, as its chunks are never empty.
    QString text = QStringLiteral("(?");
    for (qsizetype i = 1; i < count; ++i)
        text += QStringLiteral(",?");
    return text + QLatin1Char(')');
}

// Runs `head` + "(?,…)" + `tail` for each chunk of the distinct `codes`, the project first among
// the values, and hands each row to `row`.
template <typename Row>
void forChunks(Database& db, ProjectId dprid, const QStringList& codes, const QString& head,
               const QString& tail, Row row) {
    // A route may name a code more than once. Making the codes distinct also keeps one code from
    // landing in two chunks, so the order within a statement decides which of its rows comes
    // first. The set loses the order of `codes`, which is why results are filed by code.
    const QStringList distinct = QSet<QString>(codes.begin(), codes.end()).values();
    // 900 distinct codes run as 400, 400 and 100. An empty list runs no statement.
    for (qsizetype first = 0; first < distinct.size(); first += CodesAStatement) {
        const QStringList chunk = distinct.mid(first, CodesAStatement);
        // The project leads because the placeholder for it in `head` stands before the list of
        // codes.
        QVariantList values{dprid.value()};
        for (const QString& code : chunk)
            values << code;
        DataSet query(db);
        query.open(head + placeholders(chunk.size()) + tail, values);
        // `row` gets the query itself, standing on the current row, so it must copy what it needs
        // before the next step.
        for (query.first(); !query.eof(); query.next())
            row(query);
    }
}

} // namespace

bool liesOnEarth(Database& db, ProjectId dprid) {
    DataSet query(db);
    query.open(QStringLiteral("select definition from projectplaces where dprid=?"),
               {dprid.value()});
    // A project without a place lies in its pixels alone.
    if (query.eof())
        return false;
    const QString definition = query.text(QStringLiteral("definition"));
    // Only the first word of the definition counts, and leading spaces are skipped: " lonlat 1 2"
    // gives "lonlat". The comparison is exact, so other capitals do not match.
    return definition.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty) ==
           QLatin1String("lonlat");
}

RouteStreets readRouteStreets(Database& db, ProjectId dprid, const QStringList& pointCodes,
                              const QStringList& edgeCodes) {
    RouteStreets streets;
    // A name longer than its column is whole in `wholetexts`, beside the row.
    forChunks(db, dprid, pointCodes,
              QStringLiteral("select p.Pcode as code, p.Pname as name, w.text as whole,"
                             " p.Px as x, p.Py as y from points as p") +
                  wholeTextJoin(WholeColumn::PointName, QStringLiteral("p"), QStringLiteral("w")) +
                  QStringLiteral(" where p.dprid=? and p.Pcode in "),
              QStringLiteral(" order by p.id"), [&streets](const DataSet& row) {
                  const QString code = row.text(QStringLiteral("code"));
                  // Rows come in id order, so the point with the lowest id wins when several share
                  // a code. Without this test insert() would let the last one win.
                  if (!streets.points.contains(code))
                      streets.points.insert(code, {wholeOr(row.text(QStringLiteral("name")),
                                                           row.value(QStringLiteral("whole"))),
                                                   QPoint(row.integer(QStringLiteral("x")),
                                                          row.integer(QStringLiteral("y")))});
              });
    // Pcode1 is read along with the bends because they run from that point; a route crossing the
    // edge from its other end has to take them in reverse. The left join on edgebends keeps
    // straight edges, which have no row there.
    forChunks(db, dprid, edgeCodes,
              QStringLiteral("select e.Ecode as code, e.Pcode1 as pcode1, e.memo as street,"
                             " w.text as whole, b.bends as bends from edges as e") +
                  wholeTextJoin(WholeColumn::EdgeMemo, QStringLiteral("e"), QStringLiteral("w")) +
                  QStringLiteral(" left join edgebends as b on b.edgeid=e.id"
                                 " where e.dprid=? and e.Ecode in "),
              QStringLiteral(" order by e.id"), [&streets](const DataSet& row) {
                  const QString code = row.text(QStringLiteral("code"));
                  // As for the points, the edge with the lowest id wins when a code occurs twice.
                  if (!streets.edges.contains(code))
                      streets.edges.insert(code,
                                           {row.text(QStringLiteral("pcode1")),
                                            wholeOr(row.text(QStringLiteral("street")),
                                                    row.value(QStringLiteral("whole"))),
                                            bendsFromText(row.text(QStringLiteral("bends")))});
              });
    return streets;
}
