#pragma once

#include "storeerror.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

class Database;

// The tables whose rows an edit of the graph changes: the points, the edges, and the bends of
// edges (`edgebends`, whose rows are keyed by their edge's id).
enum class GraphTable { Points, Edges, Bends };

// The columns of a table, in the order in which a row's values are kept.
const QStringList& graphColumns(GraphTable table);

// One row as it was before an edit and after it, with every column of its table. An empty side
// means that the row did not exist then: `before` empty for a row the edit inserted, `after`
// empty for one it deleted.
struct RowChange {
    GraphTable table = GraphTable::Points;
    qint64 id = 0;
    QVariantList before;
    QVariantList after;
};

// The rows that one edit changed, enough to take the edit back or make it again.
class GraphChange {
public:
    bool isEmpty() const { return m_rows.empty(); }
    const std::vector<RowChange>& rows() const { return m_rows; }

    // Adds a row; a row already held keeps its first `before` and takes the new `after`. A row
    // that ends as it began is dropped.
    void add(RowChange row);
    // Adds every row of an edit made after this one.
    void merge(const GraphChange& later);

    // The point codes, and the edge codes, of the rows on either side.
    QStringList pointCodes() const;
    // With `connectedOnly`, only rows connected (`Relation` true) on one side or both.
    QStringList edgeCodes(bool connectedOnly = false) const;

private:
    std::vector<RowChange> m_rows;
};

// Thrown by applyGraphChange when a row that the change would change or delete is no longer in
// the store (another program deleted it): the change cannot be written in that direction again.
class GraphRowsGone : public StoreError {
public:
    using StoreError::StoreError;
};

// Writes the rows of `change` back to their `after` state (forward) or their `before` state, in
// one transaction: inserted rows are deleted or inserted again with their own id, changed rows get
// back only the columns the edit changed. Throws GraphRowsGone when a row to change or delete is
// gone, StoreError when the store fails; either way having changed nothing.
void applyGraphChange(Database& db, const GraphChange& change, bool forward);

// Records the rows an edit changes: each row is read once before the edit touches it, and all of
// them again at the end. Runs inside the edit's transaction.
class ChangeRecorder {
public:
    explicit ChangeRecorder(Database& db) : m_db(db) {}

    // The row as it is now; a row already watched keeps its first image.
    void watch(GraphTable table, qint64 id);
    // Every row of `table` that matches `condition` (an SQL condition with bound values).
    void watchWhere(GraphTable table, const QString& condition, const QVariantList& values);
    // A row the edit has just inserted.
    void inserted(GraphTable table, qint64 id);

    // Reads every watched row as the edit left it. Throws StoreError.
    GraphChange finish();

private:
    struct Watched {
        GraphTable table;
        qint64 id;
        QVariantList before;
    };
    Database& m_db;
    std::vector<Watched> m_rows;
};

// A row's values by id, all columns of its table; empty when there is no such row.
QVariantList readGraphRow(Database& db, GraphTable table, qint64 id);
