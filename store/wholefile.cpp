#include "wholefile.h"

#include <cerrno>

namespace {

// Bytes held before they are sent on: few calls of the system for the stream writers' many small
// pieces.
constexpr qsizetype Piece = 64 * 1024;

const QString Unchanged = QStringLiteral("文件没有保存，原有的同名文件保持不变。");

// What a failure of the system means to the user, by the error number it left (0 when none) and
// the device's error, the system's own words in brackets after it. `otherwise` tells any failure
// but those of a disk without room.
QString failureText(int code, QFileDevice::FileError error, const QString& words,
                    const QString& otherwise) {
    QString meaning;
    if (code == ENOSPC || code == EDQUOT || error == QFileDevice::ResourceError)
        meaning =
            QStringLiteral("磁盘已满，") + Unchanged + QStringLiteral("请腾出磁盘空间后重试。");
    else if (code == EFBIG)
        meaning = QStringLiteral("磁盘已满，或文件超出了磁盘（或系统）允许的大小，") + Unchanged +
                  QStringLiteral("请腾出磁盘空间或换一个磁盘后重试。");
    else
        meaning = otherwise;
    const QString trimmed = words.trimmed();
    return trimmed.isEmpty() ? meaning
                             : meaning + QStringLiteral("\n（") + trimmed + QStringLiteral("）");
}

} // namespace

WholeFile::WholeFile(const QString& fileName, const QString& heading)
    : m_file(fileName), m_heading(heading) {
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        const int code = errno;
        raise(
            failureText(code, m_file.error(), m_file.errorString(),
                        QStringLiteral("文件无法建立，没有保存。请确认文件夹存在并且可以写入。")));
    }
    QIODevice::open(QIODevice::WriteOnly);
}

void WholeFile::finish() {
    sendHeld();
    if (!m_failure.isEmpty())
        raise(m_failure);
}

void WholeFile::commit() {
    finish();
    close();
    errno = 0;
    if (!m_file.commit()) {
        const int code = errno;
        raise(failureText(
            code, m_file.error(), m_file.errorString(),
            QStringLiteral("写好的文件无法放到目标位置，") + Unchanged +
                QStringLiteral("请确认文件夹可以写入、同名文件没有被其他程序占用后重试。")));
    }
}

void WholeFile::fail(const QString& cause) const {
    raise(m_failure.isEmpty() ? cause : m_failure);
}

qint64 WholeFile::readData(char*, qint64) {
    return -1;
}

qint64 WholeFile::writeData(const char* data, qint64 size) {
    if (!m_failure.isEmpty())
        return -1;
    if (m_held.size() + size < Piece) {
        m_held.append(data, size);
        return size;
    }
    if (!sendHeld() || !send(data, size))
        return -1;
    return size;
}

// Writes until every byte is out: a write the disk took only in part is followed by one for the
// rest, which tells why the disk stopped.
bool WholeFile::send(const char* data, qint64 size) {
    while (size > 0) {
        errno = 0;
        const qint64 written = m_file.write(data, size);
        if (written <= 0) {
            const int code = errno;
            m_failure = failureText(code, m_file.error(), m_file.errorString(),
                                    QStringLiteral("写入时出错，") + Unchanged +
                                        QStringLiteral("请检查磁盘后重试。"));
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool WholeFile::sendHeld() {
    if (m_held.isEmpty() || !m_failure.isEmpty())
        return m_failure.isEmpty();
    const bool sent = send(m_held.constData(), m_held.size());
    m_held.clear();
    return sent;
}

void WholeFile::raise(const QString& cause) const {
    throw ExportError(QStringLiteral("%1“%2”：%3").arg(m_heading, m_file.fileName(), cause));
}
