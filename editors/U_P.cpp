/*
 * Sets up the points editor by handing the "points" table and its column list to EditorWindow,
 * which does the loading, editing and saving.
 */
#include "U_P.h"

namespace {

QList<GridColumn> pointColumns() {
    using Kind = GridColumn::Kind;
    // The id stays hidden yet must be listed, since EditorModel pages and updates rows by it;
    // Pcode is the one visible read-only column.
    return {
        GridColumn::hidden(QStringLiteral("id")),
        GridColumn::hidden(QStringLiteral("dprid")),
        {QStringLiteral("Pcode"), QStringLiteral("质点代号"), Kind::Text, 10, 0, false, true,
         false},
        {QStringLiteral("Pname"), QStringLiteral("质点名称"), Kind::Text, 18, 0, true, true, false},
        {QStringLiteral("memo"), QStringLiteral("备注"), Kind::Text, 44, 0, true, true, false},
        {QStringLiteral("Px"), QStringLiteral("X横坐标"), Kind::Integer, 12, 0, true, true, false},
        {QStringLiteral("Py"), QStringLiteral("Y纵坐标"), Kind::Integer, 12, 0, true, true, false},
    };
}

} // namespace

TF_P::TF_P(Database& db, ProjectSource project, QWidget* parent)
    : EditorWindow(db, std::move(project), QStringLiteral("points"), pointColumns(), parent) {
    setObjectName(QStringLiteral("F_P"));
    setWindowTitle(QStringLiteral("初始化质点信息"));
}
