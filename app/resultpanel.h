#pragma once

#include <QDockWidget>

class QAction;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class ResultModel;

// The dock "求解结果": the table of every search since the start, and below it the chosen
// search's route (on a road network its directions, numbered; elsewhere its points, and each edge
// with its length), a note, and "复制". The route's text is selectable; Ctrl+C in the dock copies
// what is selected there, or else the whole route, as "复制" does.
class ResultPanel final : public QDockWidget {
    Q_OBJECT

public:
    ResultPanel(ResultModel& model, QWidget* parent);

    QTableView* table() const { return m_table; }
    // The row chosen, or -1.
    int chosenRow() const;
    // Chooses a row as a click on it does.
    void choose(int row);
    // The route of the chosen row, as "复制" puts it on the clipboard.
    QString chosenText() const;
    // A line under the table about the chosen route (empty hides it).
    void setNote(const QString& text);
    QString note() const;

signals:
    // A row was chosen; its route is listed.
    void recordChosen(int row);

private:
    void showChosen();
    void copy();

    ResultModel& m_model;
    QTableView* m_table = nullptr;
    QLabel* m_note = nullptr;
    QPlainTextEdit* m_route = nullptr;
    QPushButton* m_copy = nullptr;
    QAction* m_copyAction = nullptr;
};
