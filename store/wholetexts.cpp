/*
 * Keeps over-long texts in the table `wholetexts` and reads them back through a join. An entry is
 * found by row table, row id and column name, which keyOf() supplies to writers and join alike, so
 * both sides agree on the key. Each entry also carries its project's id, by which a whole project
 * is cleared without reading its rows. A reader passes the joined text through wholeOr(), which
 * settles whether it still counts.
 */
#include "wholetexts.h"

#include "database.h"
#include "textcolumn.h"

namespace {

struct ColumnKey {
    QString table; // `rowtable`
    QString column;
};

ColumnKey keyOf(WholeColumn column) {
    switch (column) {
    case WholeColumn::PointName:
        return {QStringLiteral("points"), QStringLiteral("Pname")};
    case WholeColumn::PointMemo:
        return {QStringLiteral("points"), QStringLiteral("memo")};
    case WholeColumn::EdgeMemo:
        break;
    }
    return {QStringLiteral("edges"), QStringLiteral("memo")};
}

// The rows of one table of the copy, matched to their originals by their places in id order.
void copyOf(Database& db, const QString& table, ProjectId from, ProjectId to) {
    // Both sides are numbered from 1 by ascending id, and equal numbers pair up: originals 3, 7, 9
    // and copies 20, 21, 22 send the text of 7 to 21. A row missing on one side would shift the
    // pairs after it. The values bind in the order of the marks: new project, source, new project.
    db.exec(QStringLiteral("insert into wholetexts (rowtable, rowkey, col, dprid, text)"
                           " select w.rowtable, c.id, w.col, ?, w.text"
                           " from (select id, row_number() over (order by id) as n"
                           "       from %1 where dprid=?) as o"
                           " join (select id, row_number() over (order by id) as n"
                           "       from %1 where dprid=?) as c on c.n=o.n"
                           " join wholetexts as w on w.rowtable='%1' and w.rowkey=o.id")
                .arg(table),
            {to.value(), from.value(), to.value()});
}

} // namespace

QString wholeOr(const QString& column, const QVariant& whole) {
    // The left join gives NULL for a row without an entry.
    if (whole.isNull())
        return column;
    const QString text = whole.toString();
    // Cutting the kept text again must give exactly the column; after an edit of the column it
    // does not, and the column wins.
    return fitTextColumn(text) == column ? text : column;
}

bool keptWhole(const QString& text) {
    return text.size() > TextColumnLength;
}

QString wholeTextJoin(WholeColumn column, const QString& alias, const QString& as) {
    const ColumnKey key = keyOf(column);
    // The names go into the statement unquoted, so they must come from code, not from input.
    return QStringLiteral(" left join wholetexts as %1 on %1.rowtable='%2' and %1.rowkey=%3.id"
                          " and %1.col='%4'")
        .arg(as, key.table, alias, key.column);
}

WholeTextsWriter::WholeTextsWriter(Database& db, ProjectId dprid) : m_db(db), m_dprid(dprid) {}

// Inserts without looking for an earlier entry; replaceWholeText() removes that first.
void WholeTextsWriter::write(WholeColumn column, qint64 rowKey, const QString& text) {
    if (!keptWhole(text))
        return;
    const ColumnKey key = keyOf(column);
    m_db.exec(QStringLiteral("insert into wholetexts (rowtable, rowkey, col, dprid, text)"
                             " values (?, ?, ?, ?, ?)"),
              {key.table, rowKey, key.column, m_dprid.value(), text});
}

void replaceWholeText(Database& db, ProjectId dprid, WholeColumn column, qint64 rowKey,
                      const QString& text) {
    const ColumnKey key = keyOf(column);
    // Deleted even when the new text is short, since write() then leaves the table untouched.
    db.exec(QStringLiteral("delete from wholetexts where rowtable=? and rowkey=? and col=?"),
            {key.table, rowKey, key.column});
    WholeTextsWriter(db, dprid).write(column, rowKey, text);
}

void clearWholeTexts(Database& db, ProjectId dprid) {
    db.exec(QStringLiteral("delete from wholetexts where dprid=?"), {dprid.value()});
}

// The rows of `to` must be stored already, as their new ids are read here.
void copyWholeTexts(Database& db, ProjectId from, ProjectId to) {
    copyOf(db, QStringLiteral("points"), from, to);
    copyOf(db, QStringLiteral("edges"), from, to);
}
