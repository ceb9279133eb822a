/*
 * Reads a packed text front to back through one position that number() and text() both advance.
 * Calls must therefore follow the packing order: a row's numbers first, then its texts by those
 * lengths.
 */
#include "packedrows.h"

#include "storeerror.h"

#include <charconv>

qint64 PackedRows::number() {
    const char* begin = m_text.constData() + m_at;
    const char* end = m_text.constData() + m_text.size();
    qint64 value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The end is tested before the separator is read, so a number cut off at the end fails.
    if (error != std::errc() || stop == end || (*stop != ',' && *stop != ':'))
        fail();
    m_at = stop + 1 - m_text.constData();
    return value;
}

QByteArrayView PackedRows::text(qint64 characters) {
    if (characters < 0)
        fail();
    const qsizetype begin = m_at;
    const qsizetype size = m_text.size();
    const auto* bytes = reinterpret_cast<const uchar*>(m_text.constData());
    for (qint64 i = 0; i < characters; ++i) {
        if (m_at == size)
            fail();
        // A character is its lead byte and the continuation bytes (10xxxxxx) after it.
        ++m_at;
        // Two characters of "é,x" take three bytes.
        while (m_at < size && (bytes[m_at] & 0xC0) == 0x80)
            ++m_at;
    }
    return QByteArrayView(m_text.constData() + begin, m_at - begin);
}

void PackedRows::fail() const {
    throw StoreError(QStringLiteral("服务器送来的数据不完整或无法读取，没有用它。请重试；"
                                    "如果一再出现，请告诉维护人员。"));
}
