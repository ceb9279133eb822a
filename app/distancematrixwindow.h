#pragma once

#include "besidemainwindow.h"
#include "projectgraph.h"
#include "projectid.h"
#include "shortestpaths.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <memory>

class Dialogs;
class QLineEdit;
class QTableView;

// The distances between all points of a project as a table: point codes as row and column
// headings, an empty cell where one point cannot reach the other.
class DistanceMatrixModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    DistanceMatrixModel(ProjectGraph graph, DistanceMatrix matrix, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    const ProjectGraph& graph() const { return m_graph; }
    const DistanceMatrix& matrix() const { return m_matrix; }

    // The rows and columns given (all when empty) with their headings, cells separated by
    // `separator`, one line each; a cell holding the separator, a quote or a line break is quoted.
    QString text(QChar separator, const QList<int>& rows = {},
                 const QList<int>& columns = {}) const;

private:
    ProjectGraph m_graph;
    DistanceMatrix m_matrix;
};

// The window "全源最短路": the matrix of the last all-pairs search, which can be copied and
// saved as CSV; a double click on a cell shows that pair's total and route in the window and
// asks for the route to be marked on the drawing.
class DistanceMatrixWindow final : public QDialog {
    Q_OBJECT

public:
    DistanceMatrixWindow(ProjectGraph graph, DistanceMatrix matrix, ProjectId project,
                         Dialogs& dialogs, QWidget* parent = nullptr);

    const DistanceMatrixModel& model() const { return *m_model; }
    ProjectId project() const { return m_project; }
    QTableView* table() const { return m_table; }

    // Shows the pair's total and route (or that they are not connected) in the window, then
    // emits pairActivated.
    void showPair(int from, int to);
    // Shows the window beside `main` where the screen allows (besideMainWindow).
    void showBeside(QWidget& main);

    // The selected cells (all when none is selected), tab-separated, onto the clipboard.
    void copy();
    // Writes the whole matrix as CSV (UTF-8) to `fileName`; a failure is shown. True when written.
    bool saveCsv(const QString& fileName);

signals:
    // The route from point `from` to point `to` (row and column) is to be marked.
    void pairActivated(int from, int to);

private:
    void askAndSave();

    DistanceMatrixModel* m_model = nullptr;
    QTableView* m_table = nullptr;
    QLineEdit* m_pair = nullptr;
    ProjectId m_project;
    Dialogs& m_dialogs;
};
