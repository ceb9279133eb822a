#include "editorwindow.h"

#include "database.h"
#include "editorgrid.h"
#include "editormodel.h"
#include "storeerror.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The windows' font, as the main window's: "MS Sans Serif" 8 points, with CJK faces to fall back
// on.
QFont windowFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(8);
    return font;
}

} // namespace

EditorWindow::EditorWindow(Database& db, ProjectSource project, const QString& table,
                           QList<GridColumn> columns, QWidget* parent)
    : QDialog(parent), m_db(db), m_project(std::move(project)) {
    setFont(windowFont());
    // Outer size 674 by 428; the frame takes what the desktop's window manager needs.
    resize(666, 401);
    setSizeGripEnabled(false);

    m_model = new EditorModel(db, table, std::move(columns), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window keeps the size it is given; the layout only fills it.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    DBGridEh1 = new EditorGrid(m_model, this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    layout->addWidget(DBGridEh1, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    layout->addWidget(Panel1, 0);

    Button1 = new QPushButton(QStringLiteral("保存"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(304, 8, 75, 25);
    Button1->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &EditorWindow::Button1Click);
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &EditorWindow::leaveRow);
    connect(DBGridEh1, &QAbstractItemView::clicked, this, &EditorWindow::cellClicked);
    connect(m_model, &EditorModel::refused, this, &EditorWindow::showMessage);
}

EditorWindow::~EditorWindow() = default;

void EditorWindow::setMessenger(Messenger messenger) {
    m_messenger = std::move(messenger);
}

void EditorWindow::showMessage(const QString& text) {
    if (m_messenger)
        m_messenger(this, text);
    else
        QMessageBox::warning(this, windowTitle(), text);
}

ProjectId EditorWindow::projectId() const {
    return m_project();
}

int EditorWindow::currentRow() const {
    return DBGridEh1->currentIndex().row();
}

GraphChange EditorWindow::takeChanges() {
    GraphChange changes = m_model->takeChanges();
    changes.merge(m_changes);
    m_changes = GraphChange();
    return changes;
}

void EditorWindow::LoadData() {
    m_changes = GraphChange();
    m_model->open(projectId());
    if (m_model->rowCount() == 0)
        return;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (m_model->columns().at(c).shown) {
            DBGridEh1->setCurrentIndex(m_model->index(0, c));
            break;
        }
    }
    DBGridEh1->scrollToTop();
}

void EditorWindow::Button1Click() {
    DBGridEh1->commitOpenEditor();
    const GraphChange recorded = m_changes;
    try {
        // The row and whatever the window stores with it are kept together or not at all.
        Transaction transaction(m_db);
        m_model->write();
        afterSave();
        transaction.commit();
        m_model->accept();
    } catch (const CommandError& error) {
        m_changes = recorded; // what afterSave() recorded was undone with it
        showMessage(error.message());
        return;
    }
    accept();
}

void EditorWindow::DBGridEh1CellClick(const GridColumn&) {}

void EditorWindow::leaveRow(const QModelIndex& current, const QModelIndex& previous) {
    if (m_returning || !previous.isValid() || m_model->editingRow() != previous.row() ||
        current.row() == previous.row())
        return;
    try {
        m_model->post();
    } catch (const CommandError& error) {
        m_returning = true;
        DBGridEh1->setCurrentIndex(previous);
        m_returning = false;
        showMessage(error.message());
    }
}

void EditorWindow::cellClicked(const QModelIndex& index) {
    // A click that could not move to its row (the row left could not be stored) is no click.
    if (!index.isValid() || index.row() != currentRow())
        return;
    const GridColumn& column = m_model->columns().at(index.column());
    DBGridEh1CellClick(column);
    if (column.kind == GridColumn::Kind::Boolean && column.editable) {
        const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        m_model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    }
}
