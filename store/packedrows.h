#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <utility>

// Rows that a server sends packed into one text, so that the driver hands over one value for a
// whole table rather than one per column and row. Each row is its numbers (decimal, a minus sign
// allowed), each followed by a comma but the last, which a colon follows; then the row's texts
// back to back, each as long as one of the row's numbers says, in characters (as the server
// counts them: code points), so that a text may hold any character, commas and colons included.
// The reader throws StoreError when the packed text does not hold what is asked for.
class PackedRows {
public:
    explicit PackedRows(QByteArray utf8) : m_text(std::move(utf8)) {}

    bool atEnd() const { return m_at == m_text.size(); }
    // The next number, with the comma or colon after it.
    qint64 number();
    // The next `characters` characters as UTF-8, valid as long as the reader lives.
    QByteArrayView text(qint64 characters);

private:
    [[noreturn]] void fail() const;

    QByteArray m_text;
    qsizetype m_at = 0;
};
