/*
 * Turns a QSqlError into the Chinese message the user is shown, with the engine's own words in
 * brackets after it. sqlErrorText() first decides who spoke: a five-character condition or a known
 * phrase of the server's client library leads to serverExplanation(), any other error with a
 * numeric code to explanation(). An empty explanation means that the engine's words stand alone.
 * serverExplanation() tests conditions and phrases in order and the first match wins, so moving a
 * test can change the message. StoreError keeps SQLite's result beside the text for
 * lostLockRace().
 */
#include "storeerror.h"

#include "sqliteresult.h"
#include "sqlstate.h"

#include <QRegularExpression>

namespace {

using namespace SqliteResult;

// Expects a result already passed through primary(), as engineResult() answers it; sqlErrorText()
// does not call it for 0, which stands for no SQLite result.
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

// SQLite's primary result, or 0 when the error came from a server or its code is empty or not a
// number.
int engineResult(const QSqlError& error) {
    // A condition such as "23505" is all digits and would convert to a number, so server errors
    // must be ruled out before toInt().
    if (fromServer(error))
        return 0;
    bool numeric = false;
    const int code = error.nativeErrorCode().toInt(&numeric);
    return numeric ? primary(code) : 0;
}

// Ignores case, unlike the plain contains() calls further down, which match only the exact
// spelling.
bool has(const QString& words, const char* phrase) {
    return words.contains(QLatin1String(phrase), Qt::CaseInsensitive);
}

// The server's client library's words for a connection that failed or broke, which come without
// a condition.
bool fromServerClient(const QString& words) {
    // A match only sends the error to serverExplanation(), which picks the message. "connection to
    // server at ... failed: Connection refused" is caught by the first phrase here and explained
    // there by its last words. A new phrase tested there for errors without a condition has to be
    // caught by this list too, or the test is never reached.
    for (const char* phrase :
         {"connection to server", "server closed the connection", "no connection to the server",
          "terminating connection", "password authentication failed", "could not connect",
          "too many clients", "remaining connection slots", "the database system is",
          "no pg_hba.conf entry", "permission denied for database",
          "could not translate host name"})
        if (has(words, phrase))
            return true;
    return false;
}

} // namespace

// Conditions of class 08 and those beginning with 57P count as a lost connection. A cancelled
// statement, 57014, shares only the "57" and does not count, as its connection lives on. Breaks
// noticed by the client library carry no condition, so the words of both texts are searched as
// well.
bool serverConnectionLost(const QSqlError& error) {
    const QString state = error.nativeErrorCode();
    const QString words = error.databaseText() + error.text();
    return (fromServer(error) && (state.startsWith(SqlState::ConnectionExceptionClass) ||
                                  state.startsWith(SqlState::OperatorInterventionClass))) ||
           words.contains(QLatin1String("server closed the connection")) ||
           words.contains(QLatin1String("terminating connection")) ||
           words.contains(QLatin1String("no connection to the server"));
}

namespace {

const QString ServerGone =
    QStringLiteral("与数据库服务器的连接中断了（服务器已停止或网络断开），这次操作没有完成，"
                   "没有写入任何数据。请确认服务器在运行后重试。");

// A login the server refused: by what it found wrong.
QString loginExplanation(const QString& words) {
    // The more particular refusals are tested first, as each needs a different remedy from the
    // administrator; the password text is what remains.
    if (has(words, "no pg_hba.conf entry"))
        return QStringLiteral(
            "数据库服务器拒绝了登录：它的访问设置（pg_hba.conf）不允许这个用户从这台电脑连接这个"
            "数据库。请管理员在 pg_hba.conf 中加入允许它的一行，并让服务器重新读取设置"
            "（pg_ctl reload）。");
    if (has(words, "peer authentication failed") || has(words, "ident authentication failed"))
        return QStringLiteral(
            "数据库服务器拒绝了登录：服务器按操作系统的用户名核对身份（peer / ident），"
            "而地址中的用户名与登录这台电脑的用户名不同。请在地址中使用与系统用户同名的数据库"
            "用户，或请管理员在 pg_hba.conf 中改为用密码登录。");
    // Also the answer for a role that does not exist, and for a class 28 condition whose words
    // match neither test above.
    return QStringLiteral("数据库服务器拒绝了登录：用户名或密码不对。密码请放在环境变量 "
                          "PGPASSWORD 或文件 ~/.pgpass 中。");
}

// A right the database's user lacks: which one, on what, as the server's words name them.
QString privilegeExplanation(const QString& words) {
    // Captures the kind of object and its name, with or without quotes: permission denied for
    // database "wave" gives "database" and "wave", permission denied for table edges gives "table"
    // and "edges".
    static const QRegularExpression denied(
        QStringLiteral("permission denied for (schema|table|relation|view|sequence|function|"
                       "database) \"?([^\"\\s]+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    // The kinds stand in a group that does not capture, so the name is capture 1 here, not 2 as in
    // the pattern above.
    static const QRegularExpression owner(
        QStringLiteral("must be owner of (?:table|relation|function|schema|sequence|view) "
                       "\"?([^\"\\s]+)\"?"),
        QRegularExpression::CaseInsensitiveOption);
    if (const QRegularExpressionMatch match = denied.match(words); match.hasMatch()) {
        // The pattern ignores case but the comparisons below do not, hence the lower case.
        const QString kind = match.captured(1).toLower();
        const QString name = match.captured(2);
        // QString::arg() fills every %1, so the name also lands in the GRANT statement that the
        // text suggests.
        if (kind == QLatin1String("schema"))
            return QStringLiteral(
                       "数据库用户没有在模式“%1”中建立表和函数的权限（CREATE），本程序不能在这里"
                       "建立它的表。请管理员授予这个权限（GRANT USAGE, CREATE ON SCHEMA %1 TO "
                       "用户名），或请有这个权限的用户先打开一次这个数据库。")
                .arg(name);
        if (kind == QLatin1String("sequence"))
            return QStringLiteral(
                       "数据库用户没有使用序列“%1”（为新的行编号）的权限（USAGE），数据没有写入。"
                       "请管理员授予：GRANT USAGE ON ALL SEQUENCES IN SCHEMA 模式名 TO 用户名。")
                .arg(name);
        if (kind == QLatin1String("function"))
            return QStringLiteral("数据库用户没有执行函数“%1”的权限（EXECUTE）。请管理员授予："
                                  "GRANT EXECUTE ON FUNCTION %1 TO 用户名。")
                .arg(name);
        if (kind == QLatin1String("database"))
            return QStringLiteral("数据库用户没有连接数据库“%1”的权限（CONNECT）。请管理员授予："
                                  "GRANT CONNECT ON DATABASE %1 TO 用户名。")
                .arg(name);
        // What is left are the kinds table, relation and view, which take the same rights.
        return QStringLiteral(
                   "数据库用户没有读写表“%1”的权限，这次操作没有完成。本程序要对它的每张表有 "
                   "SELECT、INSERT、UPDATE、DELETE 权限：请管理员授予（GRANT SELECT, INSERT, "
                   "UPDATE, DELETE ON ALL TABLES IN SCHEMA 模式名 TO 用户名，以及 GRANT USAGE ON "
                   "ALL SEQUENCES IN SCHEMA 模式名 TO 用户名）。")
            .arg(name);
    }
    if (const QRegularExpressionMatch match = owner.match(words); match.hasMatch())
        return QStringLiteral(
                   "数据库用户不是“%1”的所有者，不能修改它（本程序打开数据库时会更新它的表的设置"
                   "和函数）。请用建立这些表的用户打开一次，或请管理员把所有者改为这个用户"
                   "（ALTER TABLE/FUNCTION … OWNER TO 用户名）。")
            .arg(match.captured(1));
    // Reached when the words fit neither pattern, such as a right on a kind of object not listed
    // above; no name can be given then.
    return QStringLiteral("数据库用户没有这次操作所需的权限。本程序需要在模式中建立表和函数的"
                          "权限（CREATE），以及对它的表的 SELECT、INSERT、UPDATE、DELETE 权限："
                          "请管理员授予这些权限。");
}

// A server whose connections are used up: all of its own, or those a user or a database may have.
QString tooManyConnectionsExplanation(const QString& words) {
    if (has(words, "too many connections for role"))
        return QStringLiteral("这个数据库用户的连接数已达它的上限（CONNECTION LIMIT），服务器不再"
                              "接受它的新连接。请关闭以这个用户连接的其他程序后重试，或请管理员"
                              "调高上限（ALTER ROLE 用户名 CONNECTION LIMIT 数目）。");
    if (has(words, "too many connections for database"))
        return QStringLiteral("这个数据库的连接数已达它的上限（CONNECTION LIMIT），服务器不再接受"
                              "新的连接。请关闭连接它的其他程序后重试，或请管理员调高上限"
                              "（ALTER DATABASE 名称 CONNECTION LIMIT 数目）。");
    // "too many clients already" and the message about the remaining connection slots name neither
    // a role nor a database, so they end here as the limit of the whole server.
    return QStringLiteral("数据库服务器的连接数已达上限（max_connections），不再接受新的连接。"
                          "请关闭其他连接它的程序后重试，或请管理员调高上限。");
}

// A server that takes no connections for now: starting, recovering, stopping, or a standby.
QString notAcceptingExplanation(const QString& words) {
    if (has(words, "shutting down"))
        return QStringLiteral("数据库服务器正在关闭，不接受新的连接，这次操作没有完成。"
                              "请在服务器重新启动后重试。");
    // A server still recovering may say "not yet accepting connections", which does not contain
    // this phrase, and so gets the advice to wait below.
    if (has(words, "not accepting connections") || has(words, "hot standby mode is disabled"))
        return QStringLiteral("这台数据库服务器是备用服务器，没有开放读取（hot standby 未打开），"
                              "不接受连接。请在地址中使用主服务器。");
    return QStringLiteral("数据库服务器正在启动，或正在从故障中恢复数据（恢复模式），"
                          "暂时不接受连接。请稍等片刻后重试。");
}

// What a server's failure means: by its condition, or for a connection that never came about
// (the client library gives no condition then) by its words.
QString serverExplanation(const QSqlError& error, const QString& words) {
    using namespace SqlState;
    const QString state = error.nativeErrorCode();
    // Several phrase tests below require that there is no condition, so that a name or text quoted
    // in a statement's failure is not taken for a failed connection.
    const bool noState = state.isEmpty();
    if (state.startsWith(IntegrityConstraintClass))
        return {}; // the words of the schema's own check, told as they are
    if (state == LockNotAvailable)
        return QStringLiteral(
            "这些数据正被另一个程序修改（例如它正在求最短路），等了一会儿仍未完成，"
            "这次的操作没有完成。请稍后再试。");
    if (state == SerializationFailure)
        return QStringLiteral("另一个程序同时修改了同样的数据，这次的修改没有写入。"
                              "请重新读取数据后再试一次。");
    if (state == DeadlockDetected)
        return QStringLiteral(
            "本程序和另一个程序互相等待对方正在修改的数据（死锁），"
            "服务器取消了这次的操作，没有写入任何数据。请重新读取数据后再试一次。");
    if (state == UntranslatableCharacter || state == CharacterNotInRepertoire)
        return QStringLiteral(
            "服务器上的这个数据库不是 UTF8 编码，存不下本程序的文字（例如中文的名称），"
            "数据没有写入，重试也没有用。本程序需要 UTF8 编码的数据库：请管理员新建一个"
            "（例如 createdb -E UTF8 -T template0 名称），并在地址中使用它。");
    if (state == InsufficientPrivilege || (noState && has(words, "permission denied for database")))
        return privilegeExplanation(words);
    if (state == DiskFull)
        return QStringLiteral("数据库服务器的磁盘已满，数据没有写入。"
                              "请管理员腾出服务器上的磁盘空间后重试。");
    if (state == OutOfMemory)
        return QStringLiteral("数据库服务器的内存不够，这次操作没有完成，没有写入任何数据。"
                              "请稍后重试；如果一再出现，请管理员检查服务器的内存和设置"
                              "（work_mem 等）。");
    if (state == TooManyConnections || has(words, "too many clients") ||
        has(words, "remaining connection slots") || has(words, "too many connections"))
        return tooManyConnectionsExplanation(words);
    if (state == ReadOnlyTransaction)
        return QStringLiteral(
            "数据库服务器只允许读取，不允许写入：它是只读的备用服务器（hot standby，处于恢复"
            "状态），或这个数据库或用户被设为只读（default_transaction_read_only）。这次的修改"
            "没有写入。请在地址中使用主服务器，或请管理员取消只读的设置。");
    // 57014 covers both the server's time limit and a cancel request; only the words tell them
    // apart, as in "canceling statement due to statement timeout".
    if (state == QueryCanceled)
        return has(words, "statement timeout")
                   ? QStringLiteral(
                         "数据库服务器给每条语句设了时间上限（statement_timeout），这次操作超过了"
                         "它，被服务器取消，没有写入任何数据。请管理员为本程序的用户放宽上限（例如 "
                         "ALTER ROLE 用户名 SET statement_timeout = 0），或在较小的项目上操作。")
                   : QStringLiteral("这次操作已被取消，没有写入任何数据。");
    // This test and the next must stay above serverConnectionLost(): their messages begin with
    // "terminating connection", which it also matches, and the reason would be lost in the general
    // text.
    if (state == AdminShutdown || (noState && has(words, "due to administrator command")))
        return QStringLiteral(
            "数据库服务器的管理员结束了这个连接，或服务器正在停止，连接中断了。这次操作没有完成，"
            "没有写入任何数据。请确认服务器在运行后重试。");
    if (state == CrashShutdown || (noState && has(words, "crash of another server process")))
        return QStringLiteral(
            "数据库服务器的另一个进程意外终止，服务器为了保护数据结束了所有连接，连接中断了。"
            "这次操作没有完成，没有写入任何数据。请稍等服务器恢复后重试；如果一再出现，"
            "请告诉服务器的管理员。");
    if (state == CannotConnectNow || (noState && has(words, "the database system is")))
        return notAcceptingExplanation(words);
    // Qualified because SqliteResult, opened for this namespace above, has an IoError too, and the
    // bare name would be ambiguous.
    if (state == SqlState::IoError)
        return QStringLiteral("数据库服务器读写它的磁盘时出错，这次操作没有完成。"
                              "请管理员检查服务器的磁盘后重试。");
    // Stands before the test for a missing database, since the words for a missing role also hold
    // "does not exist" and the role's name may contain "database".
    if (state.startsWith(AuthorizationClass) ||
        words.contains(QLatin1String("password authentication failed")) ||
        words.contains(QLatin1String("no password supplied")) ||
        (words.contains(QLatin1String("role \"")) &&
         words.contains(QLatin1String("does not exist"))) ||
        words.contains(QLatin1String("authentication failed")) ||
        has(words, "no pg_hba.conf entry"))
        return loginExplanation(words);
    // Both phrases are needed: "does not exist" alone is also said of a missing table or function.
    if (state == InvalidCatalogName || (words.contains(QLatin1String("does not exist")) &&
                                        words.contains(QLatin1String("database"))))
        return QStringLiteral("数据库服务器上没有这个数据库。请检查地址中的数据库名，"
                              "或请管理员先建立它。");
    // 57P01, 57P02 and 57P03 have been answered above, so this takes class 08, the remaining 57P
    // conditions and connections that broke without a condition.
    if (serverConnectionLost(error))
        return ServerGone;
    if (noState && has(words, "could not translate host name"))
        return QStringLiteral("无法连接数据库服务器：找不到地址中的主机名。请检查主机名的拼写"
                              "和这台电脑的网络（域名解析）后重试。");
    if (noState && has(words, "timeout expired"))
        return QStringLiteral("无法连接数据库服务器：服务器在限定的时间内没有回答（网络不通，"
                              "或防火墙挡住了它的端口）。请检查地址和网络后重试。");
    // The first phrase comes from a network address where nothing listens, the second from a local
    // socket file that is absent.
    if (noState && (words.contains(QLatin1String("Connection refused")) ||
                    words.contains(QLatin1String("No such file or directory"))))
        return QStringLiteral("无法连接数据库服务器：服务器没有运行，或地址、端口不对。"
                              "请检查地址并确认服务器在运行后重试。");
    if (noState && words.isEmpty())
        return {};
    return QStringLiteral("数据库服务器没有完成这次操作。请重试；"
                          "如果一再出现，请把括号中的原文告诉维护人员。");
}

} // namespace

// The text is composed once, here, and the error itself is not kept; only SQLite's result outlives
// it, 0 for a server's failure.
StoreError::StoreError(const QSqlError& error)
    : CommandError(sqlErrorText(error)), m_engineResult(engineResult(error)) {}

// True for SQLite's locking protocol error alone, which explanation() words as a write that lost
// the contest for the log's locks. A plain busy or locked file does not count, nor does a server's
// failure.
bool StoreError::lostLockRace() const noexcept {
    return m_engineResult == Protocol;
}

// The database's own words are preferred; text() serves only when they are blank, and the result
// is empty when both are.
QString sqlErrorText(const QSqlError& error) {
    QString engine = error.databaseText().trimmed();
    if (engine.isEmpty())
        engine = error.text().trimmed();
    const int code = engineResult(error);
    // The server is tried first because its errors have no SQLite result. Code "5" with "database
    // is locked" goes to explanation() and gives the Busy text, a line break and the words in
    // brackets.
    const QString meaning = fromServer(error) || fromServerClient(engine)
                                ? serverExplanation(error, engine)
                            : code != 0 ? explanation(code)
                                        : QString();
    // Happens for a broken constraint, whose words come from the schema, and for an error with
    // neither a usable code nor a known phrase.
    if (meaning.isEmpty())
        return engine;
    return engine.isEmpty() ? meaning
                            : meaning + QStringLiteral("\n（") + engine + QStringLiteral("）");
}
