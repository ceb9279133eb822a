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

// A PostgreSQL server's condition (SQLSTATE) is five characters; SQLite's codes are numbers
// below 10000.
bool fromServer(const QSqlError& error) {
    return error.nativeErrorCode().size() == 5;
}

int engineResult(const QSqlError& error) {
    if (fromServer(error))
        return 0;
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return numeric ? code & 0xff : 0;
}

// The server's client library's words for a connection that failed or broke, which come without
// a condition.
bool fromServerClient(const QString& words) {
    for (const char* phrase :
         {"connection to server", "server closed the connection", "no connection to the server",
          "terminating connection", "password authentication failed", "could not connect"})
        if (words.contains(QLatin1String(phrase)))
            return true;
    return false;
}

} // namespace

bool serverConnectionLost(const QSqlError& error) {
    const QString state = error.nativeErrorCode();
    const QString words = error.databaseText() + error.text();
    return (fromServer(error) &&
            (state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))) ||
           words.contains(QLatin1String("server closed the connection")) ||
           words.contains(QLatin1String("terminating connection")) ||
           words.contains(QLatin1String("no connection to the server"));
}

namespace {

const QString ServerGone =
    QStringLiteral("与数据库服务器的连接中断了（服务器已停止或网络断开），这次操作没有完成，"
                   "没有写入任何数据。请确认服务器在运行后重试。");

// What a server's failure means: by its condition, or for a connection that never came about
// (the client library gives no condition then) by its words.
QString serverExplanation(const QSqlError& error, const QString& words) {
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("23")))
        return {}; // the words of the schema's own check, told as they are
    if (state == QLatin1String("55P03"))
        return QStringLiteral(
            "这些数据正被另一个程序修改（例如它正在求最短路），等了一会儿仍未完成，"
            "这次的操作没有完成。请稍后再试。");
    if (state == QLatin1String("40001") || state == QLatin1String("40P01"))
        return QStringLiteral("另一个程序同时修改了同样的数据，这次的修改没有写入。"
                              "请重新读取数据后再试一次。");
    if (state.startsWith(QLatin1String("28")) ||
        words.contains(QLatin1String("password authentication failed")) ||
        words.contains(QLatin1String("no password supplied")) ||
        (words.contains(QLatin1String("role \"")) &&
         words.contains(QLatin1String("does not exist"))) ||
        words.contains(QLatin1String("authentication failed")))
        return QStringLiteral("数据库服务器拒绝了登录：用户名或密码不对。密码请放在环境变量 "
                              "PGPASSWORD 或文件 ~/.pgpass 中。");
    if (state == QLatin1String("3D000") || (words.contains(QLatin1String("does not exist")) &&
                                            words.contains(QLatin1String("database"))))
        return QStringLiteral("数据库服务器上没有这个数据库。请检查地址中的数据库名，"
                              "或请管理员先建立它。");
    if (state == QLatin1String("57014"))
        return QStringLiteral("这次操作已被取消，没有写入任何数据。");
    if (serverConnectionLost(error))
        return ServerGone;
    if (state.isEmpty() && (words.contains(QLatin1String("Connection refused")) ||
                            words.contains(QLatin1String("No such file or directory")) ||
                            words.contains(QLatin1String("could not translate host name")) ||
                            words.contains(QLatin1String("timeout expired"))))
        return QStringLiteral("无法连接数据库服务器：服务器没有运行，或地址、端口不对。"
                              "请检查地址并确认服务器在运行后重试。");
    if (state.isEmpty() && words.isEmpty())
        return {};
    return QStringLiteral("数据库服务器没有完成这次操作。请重试；"
                          "如果一再出现，请把括号中的原文告诉维护人员。");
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
    const QString meaning = fromServer(error) || fromServerClient(engine)
                                ? serverExplanation(error, engine)
                            : code != 0 ? explanation(code)
                                        : QString();
    if (meaning.isEmpty())
        return engine;
    return engine.isEmpty() ? meaning
                            : meaning + QStringLiteral("\n（") + engine + QStringLiteral("）");
}
