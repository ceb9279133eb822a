#include "resultpanel.h"

#include "resultmodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

ResultPanel::ResultPanel(ResultModel& model, QWidget* parent)
    : QDockWidget(QStringLiteral("求解结果"), parent), m_model(model) {
    setObjectName(QStringLiteral("ResultDock"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);

    auto* contents = new QWidget(this);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Vertical, contents);

    m_table = new QTableView(splitter);
    m_table->setObjectName(QStringLiteral("ResultTable"));
    m_table->setModel(&m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    auto* below = new QWidget(splitter);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    m_note = new QLabel(below);
    m_note->setObjectName(QStringLiteral("ResultNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_note->hide();
    m_route = new QPlainTextEdit(below);
    m_route->setObjectName(QStringLiteral("ResultRoute"));
    m_route->setReadOnly(true);
    m_route->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_copy = new QPushButton(QStringLiteral("复制"), below);
    m_copy->setObjectName(QStringLiteral("ResultCopy"));
    m_copy->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_copy);
    belowLayout->addWidget(m_note);
    belowLayout->addWidget(m_route, 1);
    belowLayout->addLayout(buttons);
    splitter->addWidget(m_table);
    splitter->addWidget(below);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    setWidget(contents);

    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showChosen(); });
    connect(m_copy, &QPushButton::clicked, this, &ResultPanel::copy);
    // Ctrl+C in the dock: what is selected in the route's text, or else the whole route.
    m_copyAction = new QAction(QStringLiteral("复制"), this);
    m_copyAction->setObjectName(QStringLiteral("ResultCopyAction"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_copyAction->setEnabled(false);
    addAction(m_copyAction);
    connect(m_copyAction, &QAction::triggered, this, [this] {
        if (m_route->hasFocus() && m_route->textCursor().hasSelection())
            m_route->copy();
        else
            copy();
    });
    // A new search is chosen at once, so that its route shows.
    connect(
        &m_model, &QAbstractItemModel::rowsInserted, this,
        [this](const QModelIndex&, int, int last) { m_table->scrollTo(m_model.index(last, 0)); });
}

int ResultPanel::chosenRow() const {
    const QModelIndex current = m_table->selectionModel()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void ResultPanel::choose(int row) {
    m_table->selectionModel()->setCurrentIndex(
        m_model.index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

QString ResultPanel::chosenText() const {
    const int row = chosenRow();
    return row < 0 ? QString() : m_model.record(row).text();
}

void ResultPanel::setNote(const QString& text) {
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

QString ResultPanel::note() const {
    return m_note->text();
}

void ResultPanel::showChosen() {
    const int row = chosenRow();
    setNote({});
    m_route->setPlainText(chosenText());
    m_copy->setEnabled(row >= 0);
    m_copyAction->setEnabled(row >= 0);
    if (row >= 0)
        emit recordChosen(row);
}

void ResultPanel::copy() {
    if (const QString text = chosenText(); !text.isEmpty())
        QApplication::clipboard()->setText(text);
}
