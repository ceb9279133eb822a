#include "serverstatement.h"

#include "database.h"
#include "sqlstate.h"
#include "storeerror.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <algorithm>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <poll.h>

namespace {

// How often the caller is asked while the server works: often enough for a window to paint
// smoothly, rarely enough to cost nothing.
constexpr qint64 AskEveryMs = 10;
// Once the server has been asked to end the statement, how long one wait for its answer lasts.
constexpr int CancelWaitMs = 50;

PGconn* serverHandle(Database& db) {
    const QVariant handle = db.connection().driver()->handle();
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool isNameCharacter(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The end of the quoted text, name, comment or dollar-quoted body that begins at `at`, or -1
// when none begins there.
qsizetype endOfQuoted(const QString& sql, qsizetype at) {
    const qsizetype size = sql.size();
    const QChar c = sql.at(at);
    const QChar next = at + 1 < size ? sql.at(at + 1) : QChar();
    const bool afterName = at > 0 && isNameCharacter(sql.at(at - 1));
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
        // A doubled quote inside reads as the end of one and the start of the next. In an escape
        // text (E'...') a backslash takes the character after it.
        const bool escapes = c == QLatin1Char('\'') && at > 0 &&
                             sql.at(at - 1).toLower() == QLatin1Char('e') &&
                             !(at > 1 && isNameCharacter(sql.at(at - 2)));
        for (qsizetype i = at + 1; i < size; ++i) {
            if (escapes && sql.at(i) == QLatin1Char('\\'))
                ++i;
            else if (sql.at(i) == c)
                return i + 1;
        }
        return size;
    }
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
        const qsizetype end = sql.indexOf(QLatin1Char('\n'), at);
        return end < 0 ? size : end + 1;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
        int depth = 0; // block comments nest
        for (qsizetype i = at; i + 1 < size; ++i) {
            if (sql.at(i) == QLatin1Char('/') && sql.at(i + 1) == QLatin1Char('*')) {
                ++depth;
                ++i;
            } else if (sql.at(i) == QLatin1Char('*') && sql.at(i + 1) == QLatin1Char('/')) {
                ++i;
                if (--depth == 0)
                    return i + 1;
            }
        }
        return size;
    }
    if (c == QLatin1Char('$') && !afterName) {
        // $$ or $tag$, the tag a name that does not begin with a digit ($1 is a parameter).
        qsizetype i = at + 1;
        if (i < size && sql.at(i).isDigit())
            return -1;
        while (i < size && isNameCharacter(sql.at(i)) && sql.at(i) != QLatin1Char('$'))
            ++i;
        if (i >= size || sql.at(i) != QLatin1Char('$'))
            return -1;
        const QString tag = sql.mid(at, i - at + 1);
        const qsizetype end = sql.indexOf(tag, i + 1);
        return end < 0 ? size : end + tag.size();
    }
    return -1;
}

} // namespace

QByteArray numberedParameters(const QString& sql) {
    QString numbered;
    numbered.reserve(sql.size() + 16);
    int parameter = 0;
    for (qsizetype i = 0; i < sql.size();) {
        const qsizetype end = endOfQuoted(sql, i);
        if (end > i) {
            numbered += QStringView(sql).mid(i, end - i);
            i = end;
        } else if (sql.at(i) == QLatin1Char('?')) {
            numbered += QLatin1Char('$') + QString::number(++parameter);
            ++i;
        } else {
            numbered += sql.at(i++);
        }
    }
    return numbered.toUtf8();
}

namespace {

// A value as the server reads it from text; a null stays null.
std::optional<QByteArray> parameterText(const QVariant& value) {
    if (value.isNull())
        return std::nullopt;
    if (value.typeId() == QMetaType::Bool)
        return QByteArray(value.toBool() ? "t" : "f");
    return value.toString().toUtf8();
}

// The failure of a statement, told as the driver tells its own: the server's words, and its
// condition as the code.
QSqlError serverError(const PGresult* result, PGconn* connection) {
    const char* words = result ? PQresultErrorMessage(result) : PQerrorMessage(connection);
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    return QSqlError(QStringLiteral("Unable to run the statement"),
                     QString::fromUtf8(words ? words : "").trimmed(), QSqlError::StatementError,
                     QString::fromLatin1(state ? state : ""));
}

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

} // namespace

ServerRun runOnServer(Database& db, const QString& sql, const QVariantList& values,
                      const std::function<bool()>& stillWanted) {
    ServerRun run;
    PGconn* connection = serverHandle(db);
    // A statement of the driver whose rows have not all been read still holds the connection.
    if (!connection || PQstatus(connection) != CONNECTION_OK ||
        PQtransactionStatus(connection) == PQTRANS_ACTIVE || PQisBusy(connection))
        return run;

    const QByteArray text = numberedParameters(sql);
    std::vector<std::optional<QByteArray>> texts;
    texts.reserve(values.size());
    std::vector<const char*> parameters;
    parameters.reserve(values.size());
    for (const QVariant& value : values) {
        texts.push_back(parameterText(value));
        parameters.push_back(texts.back() ? texts.back()->constData() : nullptr);
    }
    if (!PQsendQueryParams(connection, text.constData(), int(parameters.size()), nullptr,
                           parameters.data(), nullptr, nullptr, 0))
        throw StoreError(serverError(nullptr, connection));

    // Every result is read, up to the end of the statement's, whatever happens meanwhile: the
    // driver expects the connection idle.
    const int socket = PQsocket(connection);
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    bool cancelSent = false;
    std::optional<QSqlError> failure;
    bool cancelled = false;
    for (;;) {
        if (!PQconsumeInput(connection)) {
            failure = serverError(nullptr, connection);
            // The connection broke: what the client library still holds ends at once.
            while (Result(PQgetResult(connection)))
                ;
            break;
        }
        bool ended = false;
        while (!PQisBusy(connection)) {
            Result result(PQgetResult(connection));
            if (!result) {
                ended = true;
                break;
            }
            switch (PQresultStatus(result.get())) {
            case PGRES_TUPLES_OK:
                for (int row = 0; row < PQntuples(result.get()); ++row) {
                    QVariantList rowValues;
                    for (int column = 0; column < PQnfields(result.get()); ++column)
                        rowValues.push_back(PQgetisnull(result.get(), row, column)
                                                ? QVariant()
                                                : QVariant(QString::fromUtf8(
                                                      PQgetvalue(result.get(), row, column))));
                    run.rows.push_back(std::move(rowValues));
                }
                break;
            case PGRES_COMMAND_OK:
                break;
            default: {
                const QSqlError error = serverError(result.get(), connection);
                if (cancelSent && error.nativeErrorCode() == SqlState::QueryCanceled)
                    cancelled = true;
                else if (!failure)
                    failure = error;
            }
            }
        }
        if (ended)
            break;
        if (!cancelSent && sinceAsked.elapsed() >= AskEveryMs) {
            run.asked = true;
            bool wanted = false;
            try {
                wanted = stillWanted();
            } catch (...) {
            }
            sinceAsked.restart();
            if (!wanted) {
                // The request goes to the server on a connection of its own; the statement then
                // ends with the server's "canceled" error, unless it had ended already.
                if (PGcancel* cancel = PQgetCancel(connection)) {
                    char words[256];
                    PQcancel(cancel, words, sizeof words);
                    PQfreeCancel(cancel);
                }
                cancelSent = true;
            }
        }
        pollfd wait{socket, POLLIN, 0};
        const qint64 untilAsked = AskEveryMs - sinceAsked.elapsed();
        poll(&wait, 1, cancelSent ? CancelWaitMs : int(std::max<qint64>(untilAsked, 1)));
    }
    if (failure)
        throw StoreError(*failure);
    if (cancelled) {
        run.rows.clear();
        run.outcome = ServerRun::Outcome::Cancelled;
    } else {
        run.outcome = ServerRun::Outcome::Done;
    }
    return run;
}

bool serverConnectionUp(Database& db) {
    PGconn* connection = serverHandle(db);
    return connection && PQstatus(connection) == CONNECTION_OK;
}
