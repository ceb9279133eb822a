/*
 * Sets up the edges grid and lets the user change the direction of several edges at once. The
 * constructor hangs three actions on the grid, and each leads to setDirection with its own
 * direction. That method gathers the chosen rows, stores any pending change, passes the edge codes
 * to setEdgeDirection and hands its result back to the model.
 */
#include "U_E.h"

#include "editorgrid.h"
#include "editormodel.h"
#include "storeerror.h"

#include <QAction>
#include <QItemSelectionModel>
#include <algorithm>

namespace {

QList<GridColumn> edgeColumns() {
    using Kind = GridColumn::Kind;
    return {
        GridColumn::hidden(QStringLiteral("id")),
        {QStringLiteral("Ecode"), QStringLiteral("边代号"), Kind::Text, 16, 0, false, true, false},
        GridColumn::hidden(QStringLiteral("Pcode1"), Kind::Text),
        GridColumn::hidden(QStringLiteral("Pcode2"), Kind::Text),
        {QStringLiteral("Pname1"), QStringLiteral("质点1"), Kind::Text, 20, 0, false, true, false},
        {QStringLiteral("Pname2"), QStringLiteral("质点2"), Kind::Text, 18, 0, false, true, false},
        {QStringLiteral("Relation"), QStringLiteral("是否有边"), Kind::Boolean, 8, 0, true, true,
         false},
        {QStringLiteral("length"), QStringLiteral("边长"), Kind::Integer, 12, 0, true, true, false},
        {QStringLiteral("memo"), QStringLiteral("备注"), Kind::Text, 44, 0, true, true, false},
        GridColumn::hidden(QStringLiteral("dprid")),
        {QStringLiteral("oneway"), QStringLiteral("方向"), Kind::Direction, 8, 0, false, true,
         false},
    };
}

} // namespace

TF_E::TF_E(Database& db, ProjectSource project, QWidget* parent)
    : EditorWindow(db, std::move(project), QStringLiteral("edges"), edgeColumns(), parent) {
    setObjectName(QStringLiteral("F_E"));
    setWindowTitle(QStringLiteral("初始化边长信息"));

    // Several rows may be chosen for a change of direction; a click still chooses one.
    grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The context menu is built from the grid's own actions, so adding an action to the grid is
    // enough to list it.
    grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
    const auto add = [this](const QString& text, const QKeySequence& keys,
                            EdgeDirection direction) {
        auto* action = new QAction(text, grid());
        action->setShortcut(keys);
        // The keys work while the grid or a child of it, such as an open cell editor, has the
        // focus.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The direction is captured by value because this lambda runs long after the constructor's
        // arguments are gone.
        connect(action, &QAction::triggered, this, [this, direction] { setDirection(direction); });
        grid()->addAction(action);
        return action;
    };
    m_oneway = add(QStringLiteral("设为单向（质点1→质点2）"), QKeySequence(Qt::CTRL | Qt::Key_D),
                   EdgeDirection::OneWay);
    m_reverse =
        add(QStringLiteral("反向"), QKeySequence(Qt::CTRL | Qt::Key_R), EdgeDirection::Reverse);
    m_twoway =
        add(QStringLiteral("设为双向"), QKeySequence(Qt::CTRL | Qt::Key_T), EdgeDirection::TwoWay);
}

QAction* TF_E::directionAction(EdgeDirection direction) const {
    switch (direction) {
    case EdgeDirection::OneWay:
        return m_oneway;
    case EdgeDirection::Reverse:
        return m_reverse;
    case EdgeDirection::TwoWay:
        return m_twoway;
    }
    // Reached only by a value that is none of the enumerators.
    return nullptr;
}

void TF_E::setDirection(EdgeDirection direction) {
    EditorModel* rows = model();
    // Text still being typed in a cell must reach the row before post() stores it below.
    grid()->commitOpenEditor();
    QList<int> chosen;
    // The selection lists cells, not rows, so a row selected across several columns is added
    // several times.
    for (const QModelIndex& index : grid()->selectionModel()->selectedIndexes())
        chosen << index.row();
    if (chosen.isEmpty() && currentRow() >= 0)
        chosen << currentRow();
    std::sort(chosen.begin(), chosen.end());
    // std::unique drops only neighbouring duplicates, hence the sort before it: rows 4, 2, 4, 2
    // become 2, 2, 4, 4 and then 2, 4.
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    if (chosen.isEmpty())
        return;
    // A CommandError from post() also ends up in the catch below, so no direction is set when the
    // pending row is refused.
    try {
        // A row being changed is stored first, as leaving it would.
        rows->post();
        QStringList codes;
        for (const int row : chosen)
            codes << rows->value(row, QStringLiteral("Ecode")).toString();
        rows->takeStored(setEdgeDirection(database(), projectId(), codes, direction));
    } catch (const CommandError& error) {
        showMessage(error.message());
    }
}
