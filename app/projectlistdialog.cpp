/*
 * Lists projects in a read-only table, one row each in the order given, and turns the current row
 * back into a project id. The constructor copies the vector, so a row number indexes both the
 * table and the copy; sorting the table would break that match. chosen() gives an id after a
 * cancel too, so a caller has to check the dialog's result first.
 */
#include "projectlistdialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The flags leave out Qt::ItemIsEditable. setItem() hands the item to the table, which deletes it.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

// Text that isn't an ISO date gives an empty cell; "2024-03-05T14:07:09" shows as "2024-03-05
// 14:07".
QString shownDate(const QString& created) {
    const QDateTime time = QDateTime::fromString(created, Qt::ISODate);
    return time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

} // namespace

ProjectListDialog::ProjectListDialog(const std::vector<ProjectInfo>& projects, ProjectId current,
                                     QWidget* parent)
    : QDialog(parent), m_projects(projects) {
    setObjectName(QStringLiteral("ProjectListDialog"));
    setWindowTitle(QStringLiteral("打开项目"));
    m_table = new QTableWidget(static_cast<int>(projects.size()), 4, this);
    m_table->setObjectName(QStringLiteral("ProjectTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("质点"),
                                        QStringLiteral("边"), QStringLiteral("创建时间")});
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const ProjectInfo& project = projects[static_cast<size_t>(row)];
        m_table->setItem(row, 0, cell(project.name));
        m_table->setItem(row, 1, cell(QString::number(project.counts.points), Qt::AlignRight));
        m_table->setItem(row, 2,
                         cell(QString::number(project.counts.connectedEdges), Qt::AlignRight));
        m_table->setItem(row, 3, cell(shownDate(project.created)));
        if (project.id == current)
            m_table->selectRow(row);
    }
    // When `current` is not among the projects the first row is selected, so that accepting at
    // once still has a row to open.
    if (m_table->selectedItems().isEmpty() && m_table->rowCount() > 0)
        m_table->selectRow(0);
    m_table->resizeColumnsToContents();
    // Set after the columns are fitted to their contents, so that the name column takes the width
    // left over.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Open)->setText(QStringLiteral("打开"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addWidget(buttons);
    resize(520, 320);
}

ProjectId ProjectListDialog::chosen() const {
    const int row = m_table->currentRow();
    // An empty table has the current row -1: the answer is then the first project, or
    // ProjectId::User when there is none.
    if (row < 0 || row >= static_cast<int>(m_projects.size()))
        return m_projects.empty() ? ProjectId::User : m_projects.front().id;
    return m_projects[static_cast<size_t>(row)].id;
}
