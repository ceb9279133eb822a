/*
 * Configures TPicker to work on the isbegin column with the Begin flag.
 */
#include "U_begin.h"

TF_begin::TF_begin(Database& db, ProjectSource project, QWidget* parent)
    : TPicker(db, std::move(project), {QStringLiteral("isbegin"), EndFlag::Begin, 66}, parent) {
    setObjectName(QStringLiteral("F_begin"));
    setWindowTitle(QStringLiteral("选择起点"));
}
