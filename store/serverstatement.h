#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <vector>

class Database;

// `sql` with its `?` marks numbered as the server's parameters ($1, $2, ...); marks inside
// quoted texts and names, comments and dollar-quoted bodies are left alone.
QByteArray numberedParameters(const QString& sql);

// What runOnServer() came to.
struct ServerRun {
    enum class Outcome {
        Done,      // the statement ran to its end; its rows are in `rows`
        Cancelled, // the server ended it before its end, as asked: it changed nothing
        NotSent,   // the connection was not free to take it (or is no server's): nothing ran
    };
    Outcome outcome = Outcome::NotSent;
    std::vector<QVariantList> rows; // each value as the server's text, a null as a null QVariant
    bool asked = false;             // whether `stillWanted` was asked while it ran
};

// Runs one statement on the server connection beneath `db`'s driver without waiting on it, so
// that the program goes on meanwhile: `sql` with `values` bound by position to its `?` marks.
// While the server works, `stillWanted` is asked every few milliseconds; once it answers false
// (or throws) the server is asked to end the statement, and is waited for until it has. A
// statement that fails, or is ended, inside a transaction leaves that transaction refusing every
// later statement until it is rolled back (to a savepoint): the caller sees to that.
//
// The connection is idle again when this returns or throws, so the driver goes on with it as
// before. Throws StoreError when the statement fails for another reason than the cancel.
ServerRun runOnServer(Database& db, const QString& sql, const QVariantList& values,
                      const std::function<bool()>& stillWanted);

// Whether the server connection beneath `db` is still there: after a failed statement, whether
// rolling back to a savepoint can leave the transaction going.
bool serverConnectionUp(Database& db);
