/*
 * Parses by hand in one pass over blanks, sign and digits; StrToInt wraps tryStrToInt and turns an
 * empty result into an exception.
 */
#include "strtoint.h"

std::optional<int> tryStrToInt(const QString& text) {
    qsizetype at = 0;
    const qsizetype size = text.size();
    while (at < size && (text.at(at) == QLatin1Char(' ') || text.at(at) == QLatin1Char('\t')))
        ++at;
    bool negative = false;
    if (at < size && (text.at(at) == QLatin1Char('+') || text.at(at) == QLatin1Char('-'))) {
        negative = text.at(at) == QLatin1Char('-');
        ++at;
    }
    // Catches empty or blank text and a lone sign.
    if (at == size)
        return std::nullopt;
    // The magnitude may reach 2^31, the size of the smallest 32-bit value.
    constexpr qint64 limit = qint64{1} << 31;
    qint64 magnitude = 0;
    for (; at < size; ++at) {
        const QChar c = text.at(at);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // The limit is checked after each digit, so the 64-bit value cannot overflow however long
        // the text is.
        magnitude = magnitude * 10 + (c.unicode() - u'0');
        if (magnitude > limit)
            return std::nullopt;
    }
    // "-2147483648" passes, but "2147483648" is one too large.
    if (!negative && magnitude == limit)
        return std::nullopt;
    return static_cast<int>(negative ? -magnitude : magnitude);
}

int StrToInt(const QString& text) {
    const std::optional<int> value = tryStrToInt(text);
    if (!value)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return *value;
}
