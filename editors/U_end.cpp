/*
 * Configures TPicker to work on the isend column with the End flag.
 */
#include "U_end.h"

TF_end::TF_end(Database& db, ProjectSource project, QWidget* parent)
    : TPicker(db, std::move(project), {QStringLiteral("isend"), EndFlag::End, 75}, parent) {
    setObjectName(QStringLiteral("F_end"));
    setWindowTitle(QStringLiteral("选择终点"));
}
