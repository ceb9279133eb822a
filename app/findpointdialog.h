#pragma once

#include "pointsearch.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "查找质点": a code or a part of a code or name, the points that match, and for the one chosen
// "设为起点" / "设为终点". Choosing a point (a click, or Enter) shows it on the canvas.
class FindPointDialog final : public QDialog {
    Q_OBJECT

public:
    // Finds the points of the project shown that match a text.
    using Finder = std::function<std::vector<PointMatch>(const QString& text)>;
    // The most points listed at once.
    static constexpr int Limit = 500;

    FindPointDialog(Finder finder, QWidget* parent);

    QLineEdit* textBox() const { return m_text; }
    QListWidget* matchList() const { return m_matches; }
    // Looks again for the text as it stands (the project may have changed).
    void search();
    // The code of the point chosen in the list; empty when none is.
    QString chosenCode() const;

signals:
    void pointChosen(const QString& code);
    void beginChosen(const QString& code);
    void endChosen(const QString& code);

private:
    void chosenChanged();

    Finder m_finder;
    QLineEdit* m_text = nullptr;
    QLabel* m_count = nullptr;
    QListWidget* m_matches = nullptr;
    QPushButton* m_begin = nullptr;
    QPushButton* m_end = nullptr;
};
