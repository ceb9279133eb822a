#pragma once

#include "commanderror.h"

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>

// A file that cannot be written: the message names the file and says, in Chinese, what happened
// (a full disk said as such) and that nothing was saved.
class ExportError : public CommandError {
public:
    using CommandError::CommandError;
};

// A file written whole or not at all, for every export. It is opened on construction (a temporary
// file beside the target) and takes the writer's bytes as any device does, sending them on in
// pieces, each one checked to the last byte. The first write the disk refuses or takes only in
// part is remembered, and every later one refused: the painters' engines and the stream writers
// above it let such a failure pass unseen. commit() puts the file in place only when every byte
// went out; otherwise, or when destroyed uncommitted, it leaves nothing at the target, and a file
// there before stays as it was. Every failure throws ExportError.
class WholeFile final : public QIODevice {
public:
    // `heading` begins each message, before the file's name: "无法写入文件", "无法保存图片".
    explicit WholeFile(const QString& fileName,
                       const QString& heading = QStringLiteral("无法写入文件"));
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    bool isSequential() const override { return true; }

    // Sends on what is still held and checks that every byte written so far reached the disk.
    // A file that several belong with is finished before any of them is committed.
    void finish();
    // finish(), then puts the file in place.
    void commit();
    // Ends the write for a cause of the writer's own (an encoder's failure, say); a failed write
    // of the disk's, which may be what made the writer fail, is told instead.
    [[noreturn]] void fail(const QString& cause) const;

protected:
    qint64 readData(char* data, qint64 size) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool send(const char* data, qint64 size);
    bool sendHeld();
    [[noreturn]] void raise(const QString& cause) const;

    QSaveFile m_file;
    QString m_heading;
    QByteArray m_held; // bytes taken, not yet sent
    QString m_failure; // why a write failed; empty while none did
};
