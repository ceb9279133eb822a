#pragma once

#include "projectid.h"

#include <QString>
#include <memory>
#include <vector>

class Database;

// What a recorded wave reads of the rows its statements changed: the connected edges on the
// frontier at one point, right after the point was reached and its edges moved. Those joined the
// frontier then (the ones on it before have left it). Two look-ups by the edges' end indexes, so
// a recording never reads a whole table per iteration. One implementation per engine
// (store/sqlitewave.h, store/postgreswave.h), made by makeFrontierReader().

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
    virtual ~FrontierReader() = default;
    FrontierReader(const FrontierReader&) = delete;
    FrontierReader& operator=(const FrontierReader&) = delete;

    // The connected edges of the project at `pcode` of status 1, an edge from the point to itself
    // once: those whose first end is the point, then the others, each in id order. Valid until
    // the next call. Throws StoreError.
    virtual const std::vector<JoinedEdge>& joinedAt(const QString& pcode) = 0;

protected:
    FrontierReader() = default;
};

// The frontier read of project `dprid` of `db`, for the engine the store runs on. Throws
// StoreError when the statement cannot be prepared.
// (One branch on the engine: moves into the store's engine interface.)
std::unique_ptr<FrontierReader> makeFrontierReader(Database& db, ProjectId dprid);
