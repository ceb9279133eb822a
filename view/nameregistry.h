#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>
#include <vector>

class DrawnItem;

// The names of the drawing's items and of the window's own controls, unique without regard to
// case. A name must be an identifier: a letter or underscore, then letters, digits or underscores.
//
// An item is filed by itself, under its own name, which it keeps while it is filed: the table
// holds a pointer and the name's hash per item, and no copy of the name, which a drawing of
// millions of elements needs. The names of controls, which are no items, are kept as text.
class NameRegistry {
public:
    static bool isIdentifier(const QString& name);

    // Takes `name` for `item` (null for a control that is no item of the drawing); an item must
    // bear that name. Throws CommandError when the name is not an identifier or is already taken,
    // here or in `others`.
    void add(const QString& name, DrawnItem* item, const NameRegistry* others = nullptr);
    void remove(const QString& name);
    void clear();
    void reserve(qsizetype size);

    bool contains(const QString& name) const;
    qsizetype size() const { return m_count + m_bare.size(); }
    // The item of that name, or null.
    DrawnItem* find(const QString& name) const;

private:
    // The slot of the item named `name` (upper case and ASCII, as key() gives it), or of the empty
    // slot where it would go.
    size_t slotOf(const QString& name, quint32 hash) const;
    void grow(size_t capacity);

    std::vector<DrawnItem*> m_items; // by slot: null where empty; a power of two long
    std::vector<quint32> m_hashes;   // the hash of each slot's name
    qsizetype m_count = 0;
    QSet<QString> m_bare; // upper-case names of controls
};
