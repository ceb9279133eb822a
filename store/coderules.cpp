/*
 * Builds point and edge codes and splits an edge code back into its points.
 */
#include "coderules.h"

QString pointCode(qint64 number) {
    return QStringLiteral("P%1").arg(number);
}

QString edgeCode(const QString& firstCode, const QString& secondCode) {
    return firstCode + secondCode;
}

QStringList pointCodesOf(const QString& ecode) {
    // Searching from 1 skips the leading P: "P12P7" splits at 3 into "P12" and "P7", while "P12"
    // and "P12P" give an empty list.
    const qsizetype second = ecode.indexOf(QLatin1Char('P'), 1, Qt::CaseInsensitive);
    if (second <= 0 || second >= ecode.size() - 1)
        return {};
    return {ecode.left(second), ecode.mid(second)};
}
