/*
 * Shows an EditorModel in a table view and turns typing and key presses into calls to its
 * setData(). The grid takes widths and hidden columns from the model's column list; its delegate
 * opens line editors for text and numbers, and draws and toggles boolean cells without an editor.
 * Both keep a plain pointer to the same model, which must outlive them.
 */
#include "editorgrid.h"

#include "editormodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

EditorGrid::EditorGrid(EditorModel* model, QWidget* parent) : QTableView(parent), m_model(model) {
    setItemDelegate(new EditorDelegate(model, this));
    // The header has sections only once the model is set, so applyColumns() must come later.
    setModel(model);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                    QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // Rows of one height keep hundreds of thousands of them cheap to scroll.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    applyColumns();
}

void EditorGrid::applyColumns() {
    // The average width of the letters and digits that the cells hold: a CJK font's own figure
    // counts its wide glyphs too and would make every column a third too wide.
    const QString sample =
        QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // If the 62 sample characters measure 372 pixels, the average is 6; qMax keeps it at least 1.
    const int average = qMax(
        1, qRound(fontMetrics().horizontalAdvance(sample) / static_cast<double>(sample.size())));
    const auto& columns = m_model->columns();
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn& column = columns.at(c);
        setColumnHidden(c, !column.shown);
        if (!column.shown)
            continue;
        // A pixel width wins where one is given. Otherwise 10 characters at an average of 6 pixels
        // make 10 * 6 + 4 = 64.
        setColumnWidth(c, column.widthPixels > 0 ? column.widthPixels
                                                 : column.widthChars * average + 4);
    }
}

void EditorGrid::commitOpenEditor() {
    if (state() != QAbstractItemView::EditingState)
        return;
    // The text exists only in the editor until commitData() passes it through the delegate to the
    // model, so committing comes before closing.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void EditorGrid::keyPressEvent(QKeyEvent* event) {
    // While a cell is being typed in, Escape goes to its editor instead. Accepting the event here
    // keeps it from a parent dialog, which Escape would close.
    if (event->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState &&
        m_model->isEditing()) {
        m_model->cancel();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

EditorDelegate::EditorDelegate(EditorModel* model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model) {}

bool EditorDelegate::isBoolean(const QModelIndex& index) const {
    return index.isValid() &&
           m_model->columns().at(index.column()).kind == GridColumn::Kind::Boolean;
}

QWidget* EditorDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    // Without an editor widget, a boolean cell changes only through its check state.
    if (isBoolean(index))
        return nullptr;
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    if (m_model->columns().at(index.column()).kind == GridColumn::Kind::Text)
        editor->setMaxLength(EditorModel::TextLimit);
    else
        editor->setAlignment(Qt::AlignRight);
    return editor;
}

void EditorDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    // The edit role returns the pending entry, so a refused number reopens as typed and can be
    // corrected.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

void EditorDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

void EditorDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    if (!isBoolean(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // The cell's background and focus as usual, the check box in the middle.
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const Qt::CheckState state = cell.checkState;
    // The state was read above; clearing this flag stops the style from drawing a second check box
    // beside the centred one.
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);

    QStyleOptionViewItem check = option;
    check.state = option.state & ~QStyle::State_HasFocus;
    check.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    const QSize box(style->pixelMetric(QStyle::PM_IndicatorWidth, &check, widget),
                    style->pixelMetric(QStyle::PM_IndicatorHeight, &check, widget));
    // A 14 by 14 box in a 60 by 20 cell sits 23 pixels from the left and 3 from the top.
    check.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, box, option.rect);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, widget);
}

bool EditorDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                                 const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (!isBoolean(index))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Mouse events end here unhandled because EditorWindow::cellClicked() toggles on a click;
    // toggling here as well would flip the cell back.
    if (!(index.flags() & Qt::ItemIsUserCheckable) || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Space && key != Qt::Key_Select)
        return false;
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
