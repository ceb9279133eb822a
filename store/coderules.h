#pragma once

#include <QString>
#include <QStringList>

// The store's rules for codes. Point k of a project made in one go is "P" + k, and a new point
// takes the number after the largest in use. An edge's code is its first point's code followed
// by its second's, the first being the one with the smaller id. (Generation and a new point's
// candidate edges write the same rule inside their statements.)

QString pointCode(qint64 number);
QString edgeCode(const QString& firstCode, const QString& secondCode);
// The two point codes an edge code joins, split where the second "P" begins; empty when it does
// not split into two.
QStringList pointCodesOf(const QString& ecode);
