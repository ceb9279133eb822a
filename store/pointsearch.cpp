/*
 * Looks up a project's points by a piece of text. The text is trimmed, turned into a `like`
 * pattern and bound to the engine's own prepared statement, whose rows become the matches in the
 * order they arrive.
 */
#include "pointsearch.h"

#include "database.h"
#include "enginestatements.h"
#include "wholetexts.h"

#include <QSqlQuery>

namespace {

// `text` as a pattern of `like` that finds it anywhere, its own wildcards taken literally.
QString containing(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() + 2);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        // The backslash is escaped as well, or a typed one would change the meaning of the
        // character after it: `a_1` becomes `%a\_1%`.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

} // namespace

std::vector<PointMatch> findPointsMatching(Database& db, ProjectId dprid, const QString& text,
                                           int limit) {
    std::vector<PointMatch> matches;
    const QString wanted = text.trimmed();
    // A blank text would otherwise give the pattern `%%`, which matches every text.
    if (wanted.isEmpty() || limit <= 0)
        return matches;
    const QString pattern = containing(wanted);
    QSqlQuery query = db.prepared(db.statements().pointsMatching);
    // Values are bound by position, so the pattern is given once for each mark that compares with
    // it.
    db.run(query, {dprid.value(), pattern, pattern, pattern, limit});
    while (query.next())
        matches.push_back(
            {query.value(0).toString(), wholeOr(query.value(1).toString(), query.value(2))});
    return matches;
}
