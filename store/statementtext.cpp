#include "statementtext.h"

#include <QStringView>

namespace {

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The end of the quoted text, name, comment or dollar-quoted body that begins at `at`, or -1
// when none begins there.
qsizetype endOfQuoted(const QString& sql, qsizetype at) {
    const qsizetype size = sql.size();
    const QChar c = sql.at(at);
    const QChar next = at + 1 < size ? sql.at(at + 1) : QChar();
    const bool afterName = at > 0 && isNameCharacter(sql.at(at - 1));
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A doubled quote inside reads as the end of one and the start of the next. In an escape
        // text (E'...') a backslash takes the character after it.
        const bool escapes = c == QLatin1Char('\'') && at > 0 &&
                             sql.at(at - 1).toLower() == QLatin1Char('e') &&
                             !(at > 1 && isNameCharacter(sql.at(at - 2)));
        for (qsizetype i = at + 1; i < size; ++i) {
            if (escapes && sql.at(i) == QLatin1Char('\\'))
                ++i;
            else if (sql.at(i) == c)
                return i + 1;
        }
        return size;
    }
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), at);
        return end < 0 ? size : end + 1;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        int depth = 0; // block comments nest
        for (qsizetype i = at; i + 1 < size; ++i) {
            if (sql.at(i) == QLatin1Char('/') && sql.at(i + 1) == QLatin1Char('*')) {
                ++depth;
                ++i;
            } else if (sql.at(i) == QLatin1Char('*') && sql.at(i + 1) == QLatin1Char('/')) {
                ++i;
                if (--depth == 0)
                    return i + 1;
            }
        }
        return size;
    }
    if (c == QLatin1Char('$') && !afterName) {
        // $$ or $tag$, the tag a name that does not begin with a digit ($1 is a parameter).
        qsizetype i = at + 1;
        if (i < size && sql.at(i).isDigit())
            return -1;
        while (i < size && isNameCharacter(sql.at(i)) && sql.at(i) != QLatin1Char('$'))
            ++i;
        if (i >= size || sql.at(i) != QLatin1Char('$'))
            return -1;
        const QString tag = sql.mid(at, i - at + 1);
        const qsizetype end = sql.indexOf(tag, i + 1);
        return end < 0 ? size : end + tag.size();
    }
    return -1;
}

} // namespace

QByteArray numberedParameters(const QString& sql) {
    QString numbered;
    numbered.reserve(sql.size() + 16);
    int parameter = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype end = endOfQuoted(sql, i);
        if (end > i) {
            numbered += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (sql.at(i) == QLatin1Char('?')) {
            numbered += QLatin1Char('$') + QString::number(++parameter);
            ++i;
        } else {
            numbered += sql.at(i++);
        }
    }
    return numbered.toUtf8();
}
