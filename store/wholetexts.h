#pragma once

#include "projectid.h"

#include <QString>
#include <QVariant>
#include <QtGlobal>

class Database;

// Texts longer than their 50-character column (a road's name, a point's streets), kept whole in
// a table beside the row that holds their first 50 characters (`wholetexts`): by the row's table,
// its id and the column. The column stays what the editors show and change; the whole text is
// read only while it agrees with the column (its first characters are the column's), so an edit
// that another program makes, or an undo, never shows a text that contradicts the row.

// The texts that may be kept whole.
enum class WholeColumn { PointName, PointMemo, EdgeMemo };

// The whole text when `whole` (a kept text, or NULL) agrees with `column`; else the column.
QString wholeOr(const QString& column, const QVariant& whole);

// Whether `text` does not fit its column and is kept whole beside it.
bool keptWhole(const QString& text);

// The join that gives the whole text of `column` of the rows of `alias` (points or edges) as
// `as`: " left join wholetexts as <as> on ...". For the store's own statements.
QString wholeTextJoin(WholeColumn column, const QString& alias, const QString& as);

// Keeps the whole texts of rows as a project's rows are stored, one after another, in the
// caller's transaction.
class WholeTextsWriter {
public:
    WholeTextsWriter(Database& db, ProjectId dprid);
    // Keeps `text` for the row `rowKey` when it does not fit its column; nothing else. Throws
    // StoreError.
    void write(WholeColumn column, qint64 rowKey, const QString& text);

private:
    Database& m_db;
    ProjectId m_dprid;
};

// The row `rowKey`'s column now holds what was written for `text`: its whole text becomes
// `text` when that does not fit the column, and is forgotten otherwise. In the caller's
// transaction; throws StoreError.
void replaceWholeText(Database& db, ProjectId dprid, WholeColumn column, qint64 rowKey,
                      const QString& text);

// Forgets every whole text of project `dprid`, in the caller's transaction. Throws StoreError.
void clearWholeTexts(Database& db, ProjectId dprid);

// Gives the points and edges of project `to`, copied in id order from those of project `from`,
// the whole texts of their originals, in the caller's transaction. Throws StoreError.
void copyWholeTexts(Database& db, ProjectId from, ProjectId to);
