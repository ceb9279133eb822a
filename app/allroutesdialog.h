#pragma once

#include "allroutes.h"

#include <QColor>
#include <QDialog>

class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class TForm1;

// A window of its own with every shortest route of the last search: how many there are and the
// first hundred, each in a colour of its own; the routes chosen are drawn on request in their
// colours, after the drawing is redrawn.
class AllRoutesDialog final : public QDialog {
    Q_OBJECT

public:
    // Reads the routes of the last search of `form`'s store; a failure is told in the window.
    explicit AllRoutesDialog(TForm1& form);

    const AllRoutes& routes() const { return m_routes; }
    // The colour route `index` is listed and drawn in: hues spread round the circle.
    static QColor colourOf(int index);

public slots:
    // Redraws the drawing, then marks the routes chosen in the list (all when none is chosen),
    // each in its colour.
    void drawChosen();

private:
    TForm1& m_form;
    AllRoutes m_routes;
    QLabel* m_summary = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_draw = nullptr;
};

// Adds "全部最短路…" to `menu`, which opens the window for `form`'s last search (a new one each
// time, the earlier closed).
void addAllRoutesMenu(TForm1& form, QMenu* menu);
