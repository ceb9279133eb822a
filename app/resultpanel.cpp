/*
 * Ties a table of searches to the text of the chosen one. The selection model's current row is the
 * only record of what is chosen: chosenRow() reads it, and a change of it runs showChosen(), which
 * refreshes the text, the note and the copy commands and then emits recordChosen(). The selection
 * model is silent when the current row is picked again, so clicks and choose() handle that case
 * themselves. The result model is held by reference and has to outlive the panel's use of it.
 */
#include "resultpanel.h"

#include "resultmodel.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>

namespace {

// What a column's cells usually hold, for the width it starts with.
QString typicalText(int column) {
    // Only a sample to measure, not a limit on what a cell may hold. The default serves the
    // columns for points, time and settled points.
    switch (column) {
    case ResultModel::Project:
        return QStringLiteral("演示项目项目");
    case ResultModel::Algorithm:
        return QStringLiteral("Bellmanford算法");
    case ResultModel::Begin:
    case ResultModel::End:
        return QStringLiteral("P100 名称名称");
    case ResultModel::Total:
        return QStringLiteral("99999999");
    default:
        return QStringLiteral("999999");
    }
}

// The table asks for the width of all its columns, so that the dock opens showing every one,
// and for the height of a few rows.
class ResultTable final : public QTableView {
public:
    using QTableView::QTableView;

    // The width is the sum of the column widths, so it is right only once the constructor has
    // sized them. Room for a scroll bar is added both ways. With a 26-pixel title row, 24-pixel
    // rows, a 1-pixel frame and a 16-pixel scroll bar the height is 26 + 96 + 2 + 16 = 140.
    QSize sizeHint() const override {
        constexpr int rowsShown = 4;
        const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
        return {horizontalHeader()->length() + 2 * frameWidth() + scrollBar,
                horizontalHeader()->sizeHint().height() +
                    rowsShown * verticalHeader()->defaultSectionSize() + 2 * frameWidth() +
                    scrollBar};
    }
};

// The chosen route asks for a few lines; the splitter gives it more when the dock has them.
class RouteText final : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    // Only the height differs from the base class. Lines of 17 pixels, a 1-pixel frame and a
    // margin of 4 give 68 + 2 + 8 = 78.
    QSize sizeHint() const override {
        constexpr int linesShown = 4;
        return {QPlainTextEdit::sizeHint().width(), linesShown * fontMetrics().lineSpacing() +
                                                        2 * frameWidth() +
                                                        2 * int(document()->documentMargin())};
    }
};

// Calls `pressed` at each mouse press on the object it watches, before the object handles it.
class PressWatch final : public QObject {
public:
    // The watched object becomes the parent and deletes the watch, so whoever creates one need not
    // keep the pointer.
    PressWatch(QObject* watched, std::function<void()> pressed)
        : QObject(watched), m_pressed(std::move(pressed)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress)
            m_pressed();
        // The base class returns false, which lets the press go on to the watched object.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pressed;
};

} // namespace

ResultPanel::ResultPanel(ResultModel& model, QWidget* parent)
    : QDockWidget(QStringLiteral("求解结果"), parent), m_model(model) {
    // QMainWindow::saveState() knows a dock by its object name, so a changed name would lose its
    // place in a saved layout.
    setObjectName(QStringLiteral("ResultDock"));
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);

    auto* contents = new QWidget(this);
    auto* layout = new QVBoxLayout(contents);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* splitter = new QSplitter(Qt::Vertical, contents);

    m_table = new ResultTable(splitter);
    m_table->setObjectName(QStringLiteral("ResultTable"));
    m_table->setModel(&m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Each column as wide as its title or what it usually holds, whatever the rows hold.
    QHeaderView* header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics metrics(m_table->font());
    const int padding = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    // Sample and title are each measured in the font they are drawn in, and the wider one counts:
    // 90 and 60 pixels with a padding of 20 give a column of 110.
    for (int column = 0; column < ResultModel::ColumnCount; ++column)
        header->resizeSection(
            column, std::max(metrics.horizontalAdvance(typicalText(column)),
                             QFontMetrics(header->font())
                                 .horizontalAdvance(
                                     m_model.headerData(column, Qt::Horizontal).toString())) +
                        padding);

    auto* below = new QWidget(splitter);
    auto* belowLayout = new QVBoxLayout(below);
    belowLayout->setContentsMargins(0, 0, 0, 0);
    m_note = new QLabel(below);
    m_note->setObjectName(QStringLiteral("ResultNote"));
    m_note->setWordWrap(true);
    m_note->setStyleSheet(QStringLiteral("color: #b00000;"));
    m_note->hide();
    m_route = new RouteText(below);
    m_route->setObjectName(QStringLiteral("ResultRoute"));
    m_route->setReadOnly(true);
    // Comes after setReadOnly(), which sets the interaction flags itself and would replace these.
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
    // Both widgets are already the splitter's children; adding them here settles their order,
    // which the stretch factors below go by: table 0, text 1.
    splitter->addWidget(m_table);
    splitter->addWidget(below);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter);
    setWidget(contents);

    // setModel() gives the table a new selection model, so this has to follow it, and a later
    // setModel() would leave the connection behind.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { showChosen(); });
    // A click on the row already chosen shows it again: its route on a drawing refreshed since.
    const auto rowAtPress = std::make_shared<int>(-1);
    // The watch runs before the view moves the current row, so it stores the row chosen until
    // then. With row 2 chosen, a click on row 2 finds 2 == 2 and shows it again; a click on row 5
    // finds 5 != 2 and does nothing more, as currentRowChanged has already shown it. Both lambdas
    // share the number through the pointer.
    new PressWatch(m_table->viewport(), [this, rowAtPress] { *rowAtPress = chosenRow(); });
    connect(m_table, &QTableView::clicked, this, [this, rowAtPress](const QModelIndex& index) {
        if (index.row() == *rowAtPress)
            showChosen();
    });
    connect(m_copy, &QPushButton::clicked, this, &ResultPanel::copy);
    // Ctrl+C in the dock: what is selected in the route's text, or else the whole route.
    m_copyAction = new QAction(QStringLiteral("复制"), this);
    m_copyAction->setObjectName(QStringLiteral("ResultCopyAction"));
    m_copyAction->setShortcut(QKeySequence::Copy);
    m_copyAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_copyAction->setEnabled(false);
    // The shortcut's context is the widget an action is added to; being its parent is not enough.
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
    // Setting the current row again would emit no signal, so the row is shown directly. The test
    // for row >= 0 keeps choose(-1) with nothing chosen from counting as a repeat.
    if (row >= 0 && row == chosenRow()) {
        showChosen();
        return;
    }
    // Selects the whole row in place of the old one, and currentRowChanged then leads to
    // showChosen().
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
    // Cleared before recordChosen() goes out, so that a note set by a slot directly connected to
    // that signal stays. With no row chosen the text empties, both copy commands go off and no
    // signal is sent.
    setNote({});
    m_route->setPlainText(chosenText());
    m_copy->setEnabled(row >= 0);
    m_copyAction->setEnabled(row >= 0);
    if (row >= 0)
        emit recordChosen(row);
}

void ResultPanel::copy() {
    // With nothing chosen the clipboard keeps what it held.
    if (const QString text = chosenText(); !text.isEmpty())
        QApplication::clipboard()->setText(text);
}
