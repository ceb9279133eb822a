/*
 * Gathers the lines of an SQL resource until a semicolon ends one outside a "$$" body; text after
 * the last such semicolon is dropped.
 */
#include "sqlresource.h"

#include "storeerror.h"

#include <QFile>

QStringList statementsOf(const QString& resource) {
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly))
        throw StoreError(QStringLiteral("内部资源缺失：%1").arg(resource));
    QStringList statements;
    QString current;
    bool inBody = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
        // A line with two marks opens and closes a body at once, so only an odd count flips the
        // state.
        if (line.count(QLatin1String("$$")) % 2 == 1)
            inBody = !inBody;
        if (!inBody && trimmed.endsWith(QLatin1Char(';'))) {
            statements << current.trimmed();
            current.clear();
        }
    }
    return statements;
}
