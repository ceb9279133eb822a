#pragma once

#include <QHash>
#include <QString>

class DrawnItem;

// The names of the drawing's items and of the window's own controls, unique without regard to
// case. A name must be an identifier: a letter or underscore, then letters, digits or underscores.
class NameRegistry {
public:
    static bool isIdentifier(const QString& name);

    // Takes `name` for `item` (null for a control that is no item of the drawing).
    // Throws CommandError when the name is not an identifier or is already taken, here or in
    // `others`.
    void add(const QString& name, DrawnItem* item, const NameRegistry* others = nullptr);
    void remove(const QString& name);
    void clear() { m_items.clear(); }
    void reserve(qsizetype size) { m_items.reserve(size); }

    bool contains(const QString& name) const { return m_items.contains(key(name)); }
    qsizetype size() const { return m_items.size(); }
    // The item of that name, or null.
    DrawnItem* find(const QString& name) const { return m_items.value(key(name)); }

private:
    static QString key(const QString& name) { return name.toUpper(); }

    QHash<QString, DrawnItem*> m_items; // upper-case name -> item
};
