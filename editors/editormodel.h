#pragma once

#include "graphchange.h"
#include "gridcolumn.h"
#include "projectid.h"
#include "rowpages.h"
#include "rowstore.h"
#include "textcolumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariantList>
#include <memory>
#include <vector>

class Database;

// The rows of one table for one project in ascending id, as an editor's grid shows and edits them.
//
// Rows are read lazily, 256 at a time, so that hundreds of thousands open at once. The model
// keeps at most one changed row, as a data set in its edit state does: post() stores it, cancel()
// drops it, and open() drops it too. A text that is not a whole number is kept in its integer
// cell and shown, but the row cannot be stored until it is corrected or the change cancelled.
// Text cells hold at most 50 characters, cut by whole characters.
class EditorModel : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int PageSize = 256;
    static constexpr int TextLimit = TextColumnLength;

    EditorModel(Database& db, QString table, QList<GridColumn> columns, QObject* parent = nullptr);
    ~EditorModel() override;

    // Re-reads the rows of the project from the first one; a change not yet stored is dropped.
    // Throws StoreError.
    void open(ProjectId projectId);

    const QList<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const; // -1 when absent
    // The value shown in a cell: the pending change where there is one.
    QVariant value(int row, const QString& field) const;

    bool isEditing() const { return m_pendingRow >= 0; }
    int editingRow() const { return m_pendingRow; }
    // Stores the changed row. Throws, keeping the change, when the store refuses it, the row is
    // no longer in the store, or an integer cell holds no whole number.
    void post();
    // post() in two steps, for a caller that stores more in the same transaction: write() runs
    // the update (and throws as post() does) but keeps the change pending; accept() then takes
    // it as stored, once the transaction has committed.
    void write();
    void accept();
    void cancel();

    // The rows stored since open(), as they were before and are now; emptied by this call.
    GraphChange takeChanges();
    // Rows that a command stored beside the grid's own edits (none pending): the grid shows them
    // as they are now, and they are kept with its changes, in the order they were made.
    void takeStored(const GraphChange& change);
    // How a direction cell reads: one-way from the first point to the second, or two-way.
    static QString directionText(const QVariant& oneway);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

signals:
    // A cell's entry was refused; the text says why.
    void refused(const QString& message);

private:
    std::vector<QVariantList> readPage(); // throws StoreError
    QString invalidEntry() const;
    void rowChanged(int row);

    Database& m_db;
    QString m_table;
    QList<GridColumn> m_columns;
    int m_idColumn = -1;

    ProjectId m_projectId{0}; // none until open()
    qint64 m_lastId = 0;
    bool m_atEnd = true;
    std::unique_ptr<RowPages> m_page;
    RowStore m_rows;

    int m_pendingRow = -1;
    QVariantList m_pending;
    std::vector<bool> m_changed;
    std::vector<bool> m_invalid; // integer cells holding text that is no whole number
    GraphChange m_changes;       // rows stored since open()
    GraphChange m_written;       // the pending row's update, written but not yet accepted
};
