/*
 * Shows a finished all-pairs distance matrix in a dialog and lets it be inspected, copied and
 * saved. The window hands the graph and matrix to its model, which owns both from then on; the
 * table view, the pair line and the text output read them from there. Row i, column i and entry i
 * of the graph's codes stand for the same point, so an index taken from a cell can be used
 * directly in any of them. Clipboard text and CSV come from one routine, differing in separator
 * and in which rows and columns are asked for.
 */
#include "distancematrixwindow.h"

#include "besidemainwindow.h"
#include "dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <utility>

DistanceMatrixModel::DistanceMatrixModel(ProjectGraph graph, DistanceMatrix matrix, QObject* parent)
    : QAbstractTableModel(parent), m_graph(std::move(graph)), m_matrix(std::move(matrix)) {}

int DistanceMatrixModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children, so the answer there
    // must be 0.
    return parent.isValid() ? 0 : m_matrix.size;
}

int DistanceMatrixModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_matrix.size;
}

QVariant DistanceMatrixModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    const qint64 distance = m_matrix.at(index.row(), index.column());
    // The marker for an unreachable pair becomes an empty value, so the view draws a blank cell
    // instead of the marker's number.
    return distance == NoDistance ? QVariant() : QVariant(distance);
}

QVariant DistanceMatrixModel::headerData(int section, Qt::Orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0 || section >= m_matrix.size)
        return {};
    // The orientation is ignored because rows and columns list the same points in the same order.
    // The range check above keeps this lookup within the matrix size.
    return m_graph.codes[section];
}

// Builds a heading line and then one line per row. With codes A and B, distances 0, 5, 5, 0 and a
// comma, the result is ",A,B", "A,0,5" and "B,5,0", each ended by a line feed. Indexes passed in
// must lie below the matrix size; they are not checked here.
QString DistanceMatrixModel::text(QChar separator, const QList<int>& rows,
                                  const QList<int>& columns) const {
    auto all = [this] {
        QList<int> every(m_matrix.size);
        std::iota(every.begin(), every.end(), 0);
        return every;
    };
    // An empty list stands for everything: for a matrix of size 3 it becomes 0, 1, 2.
    const QList<int> r = rows.isEmpty() ? all() : rows;
    const QList<int> c = columns.isEmpty() ? all() : columns;
    // Quotes inside a quoted value are doubled so that a reader can tell them from the closing
    // one: a"b becomes "a""b". Only codes pass through here; distances are plain numbers.
    auto cell = [separator](const QString& value) {
        if (!value.contains(separator) && !value.contains(QLatin1Char('"')) &&
            !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
            return value;
        QString quoted = value;
        quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
        return QLatin1Char('"') + quoted + QLatin1Char('"');
    };
    QString out;
    // The separator goes before each heading, which leaves the top left corner empty and puts the
    // headings above their columns.
    for (const int column : c)
        out += separator + cell(m_graph.codes[column]);
    out += QLatin1Char('\n');
    for (const int row : r) {
        out += cell(m_graph.codes[row]);
        for (const int column : c) {
            out += separator;
            const qint64 distance = m_matrix.at(row, column);
            // An unreachable pair adds only its separator, so later cells in the line keep their
            // column.
            if (distance != NoDistance)
                out += QString::number(distance);
        }
        out += QLatin1Char('\n');
    }
    return out;
}

DistanceMatrixWindow::DistanceMatrixWindow(ProjectGraph graph, DistanceMatrix matrix,
                                           ProjectId project, Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_project(project), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("DistanceMatrixWindow"));
    setWindowTitle(QStringLiteral("全源最短路"));
    resize(640, 420);

    m_model = new DistanceMatrixModel(std::move(graph), std::move(matrix), this);
    m_table = new QTableView(this);
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->horizontalHeader()->setDefaultSectionSize(56);
    m_table->verticalHeader()->setDefaultSectionSize(22);
    // The row is the starting point and the column the end, the order showPair expects.
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { showPair(index.row(), index.column()); });

    // Read-only but selectable; a long route scrolls sideways.
    m_pair = new QLineEdit(this);
    m_pair->setObjectName(QStringLiteral("pairLine"));
    m_pair->setReadOnly(true);
    m_pair->setPlaceholderText(QStringLiteral("双击一格，显示这两个质点之间的最短路。"));

    auto* copyButton = new QPushButton(QStringLiteral("复制"), this);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    connect(copyButton, &QPushButton::clicked, this, &DistanceMatrixWindow::copy);
    auto* saveButton = new QPushButton(QStringLiteral("保存为CSV…"), this);
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QPushButton::clicked, this, &DistanceMatrixWindow::askAndSave);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copyButton);
    buttons->addWidget(saveButton);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_pair);
    layout->addLayout(buttons);
}

// Both arguments index the codes without a check, so they must be valid rows and columns of the
// matrix.
void DistanceMatrixWindow::showPair(int from, int to) {
    const ProjectGraph& graph = m_model->graph();
    // The route is worked out on demand from the graph and the distances; no value means the two
    // points are not connected.
    const std::optional<Route> route = routeFromMatrix(graph, m_model->matrix(), from, to);
    if (!route) {
        m_pair->setText(
            QStringLiteral("%1 和 %2 之间不连通。").arg(graph.codes[from], graph.codes[to]));
    } else {
        QStringList points;
        for (const int point : route->points)
            points << graph.codes[point];
        m_pair->setText(QStringLiteral("%1 到 %2 的总长度：%3，路线：%4")
                            .arg(graph.codes[from], graph.codes[to])
                            .arg(m_model->matrix().at(from, to))
                            .arg(points.join(QStringLiteral("--"))));
    }
    // Setting the text leaves the cursor at its end; moving it back shows a long route from its
    // beginning.
    m_pair->setCursorPosition(0);
    // Emitted for an unconnected pair too, so a receiver cannot assume that a route exists.
    emit pairActivated(from, to);
}

void DistanceMatrixWindow::showBeside(QWidget& main) {
    showBesideMainWindow(*this, main);
}

void DistanceMatrixWindow::copy() {
    QList<int> rows;
    QList<int> columns;
    // The selection is reduced to the rows and columns it touches, and the full grid of those is
    // copied. Selecting cells (0,1) and (2,3) copies rows 0 and 2 with columns 1 and 3, four cells
    // in all. Without a selection both lists stay empty, which asks for the whole matrix.
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes()) {
        rows << index.row();
        columns << index.column();
    }
    auto distinct = [](QList<int>& list) {
        // Sorting comes first because unique drops only neighbouring duplicates. It also restores
        // table order, as the selection's indexes come in no particular order.
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    };
    distinct(rows);
    distinct(columns);
    QApplication::clipboard()->setText(m_model->text(QLatin1Char('\t'), rows, columns));
}

bool DistanceMatrixWindow::saveCsv(const QString& fileName) {
    QFile file(fileName);
    // The steps run in order and stop at the first that fails, so the error text belongs to that
    // step. The flush brings out errors that buffering would otherwise hold back until closing.
    // Opening already empties an existing file, so a failed write does not leave the old contents.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(m_model->text(QLatin1Char(',')).toUtf8()) < 0 || !file.flush()) {
        m_dialogs.message(this, QStringLiteral("不能写入文件 %1：%2")
                                    .arg(QDir::toNativeSeparators(fileName), file.errorString()));
        return false;
    }
    return true;
}

void DistanceMatrixWindow::askAndSave() {
    const QString fileName = QFileDialog::getSaveFileName(this, QStringLiteral("保存为CSV"),
                                                          QStringLiteral("全源最短路.csv"),
                                                          QStringLiteral("CSV 文件 (*.csv)"));
    // The name is empty when the user cancels.
    if (!fileName.isEmpty())
        saveCsv(fileName);
}
