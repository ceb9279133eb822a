#pragma once

#include <QString>

// What a store's name on the command line means: an SQLite file, or a database on a PostgreSQL
// server named as `postgresql://USER@HOST:PORT/DBNAME` (the server's folder of Unix sockets may be
// given as `?host=/path` instead of HOST). A password is never part of the name: the server's
// client library reads it from PGPASSWORD or ~/.pgpass itself.
struct StoreName {
    bool server = false;
    QString file; // the SQLite file
    QString user, host, database;
    int port = -1; // the client library's default when not given

    // The name as the user may be shown it (in a title or a message).
    QString shown() const;

    // Reads `text`. Throws StoreError (in Chinese) for a server name that cannot be used.
    static StoreName parse(const QString& text);
};
