#pragma once

#include "commanderror.h"

#include <QSqlError>
#include <QString>

// The store's error: every failed open, statement or check of the store ends in it.
class StoreError : public CommandError {
public:
    using CommandError::CommandError;
    // The engine's failure, told as sqlErrorText tells it, its result code kept.
    explicit StoreError(const QSqlError& error);

    // The engine lost a race for the log's locks to another program's connections (which it
    // retries on its own for a while before giving up): the same statements may succeed when run
    // again.
    bool lostLockRace() const noexcept;

private:
    int m_engineResult = 0; // primary result code of the engine, 0 when none
};

// Whether a server's connection broke (the server stopped, or ended the connection): the
// connection must be opened anew.
bool serverConnectionLost(const QSqlError& error);

// What a failed statement means to the user: for the engine's common failures (the file in use
// by another program, read-only, the disk full, the file damaged, the file not to be opened) a
// Chinese sentence saying what happened and what to do; for any other failure of the engine a
// Chinese sentence saying that the store refused the operation; each followed by the engine's
// own words in brackets. A server's failure is told the same way, by its condition (sqlstate.h)
// or, for a connection that never came about, by its client library's words: no server, a host
// unknown or silent, a login refused, no such database, a database not in UTF8, a right the user
// lacks (which, on what), the server's disk, memory or connections used up, its time limit, a
// server that only reads or takes no connections now, a connection it ended, another program's
// rows held too long, a deadlock or a conflicting write. A failure that has no engine code (the
// driver's own), or a refusal by one of the store's own checks (a constraint), is told in its
// words alone.
QString sqlErrorText(const QSqlError& error);
