#include "storeerror.h"

namespace {

// SQLite's primary result codes (the low byte of an extended code).
enum EngineResult {
    Busy = 5,
    Locked = 6,
    ReadOnly = 8,
    IoError = 10,
    Corrupt = 11,
    Full = 13,
    CantOpen = 14,
    Protocol = 15,
    Constraint = 19,
    NotADatabase = 26,
};

QString explanation(int result) {
    switch (result) {
    case Busy:
    case Locked:
        return QStringLiteral("数据库文件正被另一个程序使用，暂时不能读写。请稍后再试，"
                              "或关闭正在使用它的程序后重试。");
    case ReadOnly:
        return QStringLiteral("数据库文件或它所在的文件夹是只读的，不能写入。请去掉文件的只读属性，"
                              "或把程序和数据库文件放到可以写入的文件夹中。");
    case IoError:
        return QStringLiteral(
            "读写数据库文件时磁盘出错。请检查磁盘（是否已满、已拔出或损坏）后重试。");
    case Corrupt:
    case NotADatabase:
        return QStringLiteral("数据库文件已损坏，或不是本程序的数据库文件。请用备份替换它；"
                              "若没有备份，可把它移走，程序下次启动时会新建一个。");
    case Full:
        return QStringLiteral("磁盘已满，数据没有写入。请腾出磁盘空间后重试。");
    case CantOpen:
        return QStringLiteral("无法打开数据库文件或它的日志文件：文件不存在、不能读取，"
                              "或它所在的文件夹是只读的。请检查文件和文件夹的权限。");
    case Protocol:
        return QStringLiteral("另一个程序同时在读数据库文件，本次写入多次争用日志的锁都没有成功，"
                              "数据没有写入。请稍后再试，或关闭正在读它的程序后重试。");
    case Constraint:
        return {}; // the words of the schema's own check, told as they are
    default:
        return QStringLiteral("数据库引擎没有完成这次操作。请重试；"
                              "如果一再出现，请把括号中的原文告诉维护人员。");
    }
}

int engineResult(const QSqlError& error) {
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return numeric ? code & 0xff : 0;
}

} // namespace

StoreError::StoreError(const QSqlError& error)
    : CommandError(sqlErrorText(error)), m_engineResult(engineResult(error)) {}

bool StoreError::lostLockRace() const noexcept {
    return m_engineResult == Protocol;
}

QString sqlErrorText(const QSqlError& error) {
    QString engine = error.databaseText().trimmed();
    if (engine.isEmpty())
        engine = error.text().trimmed();
    const int code = engineResult(error);
    const QString meaning = code != 0 ? explanation(code) : QString();
    if (meaning.isEmpty())
        return engine;
    return engine.isEmpty() ? meaning
                            : meaning + QStringLiteral("\n（") + engine + QStringLiteral("）");
}
