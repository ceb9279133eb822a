#pragma once

#include "graphchange.h"
#include "gridcolumn.h"
#include "projectid.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <functional>

class Database;
class EditorGrid;
class EditorModel;
class QModelIndex;
class QPushButton;

// The shape shared by the points and edges editors and the two pickers: a grid over one table's
// rows of the current project in ascending id, above a strip with the one button "保存".
//
// The grid stores a changed row when the user leaves it, and "保存" stores it before closing.
// Closing by the close box keeps the change unstored, and the next LoadData drops it. A row that
// cannot be stored (a cell that is no whole number, a store error) keeps the user on it with a
// message, until it is corrected or the change is cancelled with Escape.
class EditorWindow : public QDialog {
    Q_OBJECT

public:
    // The current project, asked for at each LoadData.
    using ProjectSource = std::function<ProjectId()>;
    // Shows a message to the user, owned by the given window.
    using Messenger = std::function<void(QWidget* owner, const QString& text)>;

    EditorWindow(Database& db, ProjectSource project, const QString& table,
                 QList<GridColumn> columns, QWidget* parent = nullptr);
    ~EditorWindow() override;

    // Messages go to the message box unless another messenger is set.
    void setMessenger(Messenger messenger);

    // Re-opens the rows of the current project from the first one, dropping a change not yet
    // stored. Throws StoreError.
    virtual void LoadData();

    EditorModel* model() const { return m_model; }

    // The rows this window stored since LoadData, as they were before and are now; emptied by
    // this call.
    GraphChange takeChanges();
    EditorGrid* grid() const { return DBGridEh1; }

public slots:
    // "保存": stores the changed row, then closes the window. A failure is shown and the window
    // stays open with the row still changed.
    void Button1Click();

protected:
    // A mouse click on a data cell, before a check-box cell is toggled by it.
    virtual void DBGridEh1CellClick(const GridColumn& column);
    // Runs within "保存" after the changed row is written, in the same transaction; throws to
    // keep the window open with nothing of the save stored.
    virtual void afterSave() {}

    void showMessage(const QString& text);
    // Adds rows that a save stored besides the grid's own.
    void recordChange(const GraphChange& change) { m_changes.merge(change); }
    ProjectId projectId() const;
    Database& database() const { return m_db; }
    int currentRow() const;

private:
    void leaveRow(const QModelIndex& current, const QModelIndex& previous);
    void cellClicked(const QModelIndex& index);

    Database& m_db;
    ProjectSource m_project;
    Messenger m_messenger;
    EditorModel* m_model = nullptr;
    EditorGrid* DBGridEh1 = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* Button1 = nullptr;
    GraphChange m_changes;    // what afterSave() stored
    bool m_returning = false; // moving the user back to a row that could not be stored
};
