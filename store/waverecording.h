#pragma once

#include "projectid.h"

#include <QString>
#include <vector>

class Database;
struct sqlite3;
struct sqlite3_stmt;

// What a recorded wave reads of the rows its statements changed: the connected edges on the
// frontier at one point, right after the point was reached and its edges moved. Those joined the
// frontier then (the ones on it before have left it). Two look-ups by the edges' end indexes, so
// a recording never reads a whole table per iteration; the statement is stepped through the
// engine's own interface, as it runs once for every point reached.

// A frontier edge at the point.
struct JoinedEdge {
    qint64 id = 0;
    bool firstEnd = false;  // the point is its first end (pcode1)
    bool hasLength = false; // `lengthDy` is not NULL
    qint64 lengthDy = 0;    // its arrival
    QString farEnd;         // its other end
};

class FrontierReader {
public:
    // Throws StoreError when the store is not SQLite or the statement cannot be prepared.
    FrontierReader(Database& db, ProjectId dprid);
    ~FrontierReader();
    FrontierReader(const FrontierReader&) = delete;
    FrontierReader& operator=(const FrontierReader&) = delete;

    // The connected edges of the project at `pcode` of status 1, an edge from the point to itself
    // once; valid until the next call. Throws StoreError.
    const std::vector<JoinedEdge>& joinedAt(const QString& pcode);

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<JoinedEdge> m_rows;
};
