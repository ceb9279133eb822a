#include "U_end.h"

TF_end::TF_end(Database& db, ProjectId projectId, QWidget* parent)
    : TPicker(db, std::move(projectId),
              {QStringLiteral("isend"),
               QStringLiteral("update points set isend=FALSE where dprid=?"),
               QStringLiteral("update points set isend=TRUE where pcode=? and dprid=?"), 75},
              parent) {
    setObjectName(QStringLiteral("F_end"));
    setWindowTitle(QStringLiteral("选择终点"));
}
