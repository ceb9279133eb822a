#include "U_E.h"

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
    };
}

} // namespace

TF_E::TF_E(Database& db, ProjectSource project, QWidget* parent)
    : EditorWindow(db, std::move(project), QStringLiteral("edges"), edgeColumns(), parent) {
    setObjectName(QStringLiteral("F_E"));
    setWindowTitle(QStringLiteral("初始化边长信息"));
}
