/*
 * Builds multi-row inserts from one group of placeholders and runs them one after another, each
 * with its own slice of the values.
 */
#include "rowbatch.h"

#include "database.h"

#include <algorithm>

void insertInChunks(Database& db, const QString& head, int width, const QVariantList& values,
                    int chunk) {
    QString row = QStringLiteral("(?");
    for (int i = 1; i < width; ++i)
        row += QStringLiteral(",?");
    row += QLatin1Char(')');
    const qsizetype rows = values.size() / width;
    for (qsizetype first = 0; first < rows; first += chunk) {
        // The last statement takes what is left: 5 rows in chunks of 2 go as 2, 2 and 1.
        const qsizetype count = std::min<qsizetype>(chunk, rows - first);
        QString sql = head + QLatin1Char(' ') + row;
        for (qsizetype i = 1; i < count; ++i)
            sql += QLatin1Char(',') + row;
        db.exec(sql, values.mid(first * width, count * width));
    }
}
