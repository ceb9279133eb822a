#include "nameregistry.h"

#include "commanderror.h"

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

bool NameRegistry::isIdentifier(const QString& name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ok = isAsciiLetter(c) || c == QLatin1Char('_') || (i > 0 && isAsciiDigit(c));
        if (!ok)
            return false;
    }
    return true;
}

void NameRegistry::add(const QString& name, DrawnItem* item, const NameRegistry* others) {
    if (!isIdentifier(name))
        throw CommandError(QStringLiteral("“%1”不能用作拓扑图中的名称：名称须以字母或下划线开头，"
                                          "其后只能是字母、数字或下划线。")
                               .arg(name));
    const QString upper = key(name);
    const auto taken = [&] {
        return CommandError(QStringLiteral("拓扑图中已有名为“%1”的图元，名称不能重复。").arg(name));
    };
    if (others && others->m_items.contains(upper))
        throw taken();
    const qsizetype before = m_items.size();
    DrawnItem*& slot = m_items[upper];
    if (m_items.size() == before)
        throw taken();
    slot = item;
}

void NameRegistry::remove(const QString& name) {
    m_items.remove(key(name));
}
