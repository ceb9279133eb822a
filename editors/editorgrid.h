#pragma once

#include <QStyledItemDelegate>
#include <QTableView>

class EditorModel;

// The grid of an editor window: text and whole-number cells edited in a line, boolean cells as
// centred check boxes that the space bar toggles (a mouse click is left to the window), and the
// Escape key, outside a cell being typed in, dropping the change of the current row.
class EditorGrid : public QTableView {
    Q_OBJECT

public:
    explicit EditorGrid(EditorModel* model, QWidget* parent = nullptr);

    // Hands the text of a cell being typed in to the model and closes the cell's editor.
    void commitOpenEditor();
    // Sets the columns' widths, headings' visibility and hidden columns from the model's columns.
    void applyColumns();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    EditorModel* m_model;
};

class EditorDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit EditorDelegate(EditorModel* model, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    bool isBoolean(const QModelIndex& index) const;

    EditorModel* m_model;
};
