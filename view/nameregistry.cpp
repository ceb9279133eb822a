/*
 * Files items in an open-addressed hash table that stores only pointers and hashes, and keeps the
 * names of controls in a separate set. Adding checks the name in both, and in a second registry if
 * one is given, before it changes anything. Look-ups fold case while hashing and comparing, and
 * read the name from the item itself, so a filed item must stay alive and keep its name until it
 * is removed.
 */
#include "nameregistry.h"

#include "commanderror.h"
#include "drawingitems.h"

#include <algorithm>
#include <optional>

namespace {

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

char16_t asciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

bool isAscii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 128)
            return false;
    return true;
}

// The name as names are compared: upper case. Every name filed is ASCII; a name that is not
// ASCII in upper case matches none (nothing when so).
std::optional<QString> key(const QString& name) {
    if (isAscii(name))
        return name; // folded as it is hashed and compared
    // Some letters outside ASCII turn into ASCII ones in upper case, as the dotless i becomes I,
    // so the test is made again after folding.
    QString upper = name.toUpper();
    if (!isAscii(upper))
        return std::nullopt;
    return upper;
}

quint32 hashOf(const QString& name) {
    quint64 hash = 14695981039346656037ULL; // FNV-1a over the upper-case characters
    for (const QChar c : name) {
        hash ^= asciiUpper(c.unicode());
        hash *= 1099511628211ULL;
    }
    // Folds the upper half into the lower, so that all 64 bits affect the 32 that are kept.
    return quint32(hash ^ (hash >> 32));
}

bool sameName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiUpper(a.at(i).unicode()) != asciiUpper(b.at(i).unicode()))
            return false;
    return true;
}

} // namespace

bool NameRegistry::isIdentifier(const QString& name) {
    if (name.isEmpty())
        return false;
    // A digit is accepted from the second character on: "a1" passes, "1a" does not.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool ok = isAsciiLetter(c) || c == QLatin1Char('_') || (i > 0 && isAsciiDigit(c));
        if (!ok)
            return false;
    }
    return true;
}

// Needs a table that is not empty, for the mask, and at least one free slot, or the search for a
// missing name would never end. Comparing hashes first saves reading most items' names.
size_t NameRegistry::slotOf(const QString& name, quint32 hash) const {
    const size_t mask = m_items.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const DrawnItem* item = m_items[slot];
        if (!item || (m_hashes[slot] == hash && sameName(item->name(), name)))
            return slot;
    }
}

// Sizes are powers of two from 16 up, so a capacity of 20 gives 32, and the table never shrinks
// here. Filed names are known to differ, so items are placed again by their stored hashes without
// comparing names.
void NameRegistry::grow(size_t capacity) {
    size_t size = 16;
    while (size < capacity)
        size *= 2;
    if (size <= m_items.size())
        return;
    std::vector<DrawnItem*> items(size, nullptr);
    std::vector<quint32> hashes(size, 0);
    const size_t mask = size - 1;
    for (size_t old = 0; old < m_items.size(); ++old) {
        if (!m_items[old])
            continue;
        size_t slot = m_hashes[old] & mask;
        while (items[slot])
            slot = (slot + 1) & mask;
        items[slot] = m_items[old];
        hashes[slot] = m_hashes[old];
    }
    m_items = std::move(items);
    m_hashes = std::move(hashes);
}

// Dividing first avoids overflow, and the 4 added makes up for the remainder: 5 items ask for 8
// slots, 100 for 136, which becomes 256.
void NameRegistry::reserve(qsizetype size) {
    // At most three quarters full, so that a look-up passes few slots.
    grow(size_t(std::max<qsizetype>(size, 0)) / 3 * 4 + 4);
}

void NameRegistry::clear() {
    // The slots go too: a drawing of millions of elements leaves none behind it.
    m_items = {};
    m_hashes = {};
    // An empty table must go with a count of 0, since find() and remove() test the count before
    // they let slotOf() use the table.
    m_count = 0;
    m_bare.clear();
}

bool NameRegistry::contains(const QString& name) const {
    const std::optional<QString> folded = key(name);
    if (!folded)
        return false;
    return find(*folded) || m_bare.contains(folded->toUpper());
}

DrawnItem* NameRegistry::find(const QString& name) const {
    if (m_count == 0)
        return nullptr;
    const std::optional<QString> folded = key(name);
    if (!folded)
        return nullptr;
    // A missing name ends at an empty slot, whose pointer is null.
    return m_items[slotOf(*folded, hashOf(*folded))];
}

void NameRegistry::add(const QString& name, DrawnItem* item, const NameRegistry* others) {
    if (!isIdentifier(name))
        throw CommandError(QStringLiteral("“%1”不能用作拓扑图中的名称：名称须以字母或下划线开头，"
                                          "其后只能是字母、数字或下划线。")
                               .arg(name));
    const auto taken = [&] {
        return CommandError(QStringLiteral("拓扑图中已有名为“%1”的图元，名称不能重复。").arg(name));
    };
    if ((others && others->contains(name)) || contains(name))
        throw taken();
    if (!item) {
        m_bare.insert(name.toUpper());
        return;
    }
    // Growing comes before the slot is chosen, as it moves the items. With 16 slots the twelfth
    // item still fits (48 against 48) and the thirteenth doubles the table.
    if (size_t(m_count + 1) * 4 > m_items.size() * 3)
        grow(std::max<size_t>(m_items.size() * 2, 16));
    const quint32 hash = hashOf(name);
    const size_t slot = slotOf(name, hash);
    m_items[slot] = item;
    m_hashes[slot] = hash;
    ++m_count;
}

void NameRegistry::remove(const QString& name) {
    const std::optional<QString> folded = key(name);
    if (!folded)
        return;
    m_bare.remove(folded->toUpper());
    if (m_count == 0)
        return;
    const size_t mask = m_items.size() - 1;
    size_t hole = slotOf(*folded, hashOf(*folded));
    if (!m_items[hole])
        return;
    // Later items of the same run move up into the hole, so that each stays reachable from the
    // slot its hash names.
    for (size_t next = (hole + 1) & mask; m_items[next]; next = (next + 1) & mask) {
        // An item may stay if its home lies after the hole, up to its own slot, counted round the
        // end of the table. With the hole at 5 and an item at 6, home 6 stays, while home 5 or 4
        // moves up. With the hole at 15 and an item at 0, home 15 moves and home 0 stays.
        const size_t home = m_hashes[next] & mask;
        const bool reachable =
            hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (reachable)
            continue;
        m_items[hole] = m_items[next];
        m_hashes[hole] = m_hashes[next];
        hole = next;
    }
    // The old hash can remain, because the pointer is tested before the hash is used.
    m_items[hole] = nullptr;
    --m_count;
}
