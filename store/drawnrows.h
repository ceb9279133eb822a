#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QString>
#include <memory>

class Database;
class PreparedStatement;
class QSqlQuery;

// A point of a project as the drawing shows it. NULL reads as "", 0 or false.
struct DrawnPoint {
    QString code;
    QString name;
    int x = 0;
    int y = 0;
    bool isBegin = false;
    bool isEnd = false;
};

// A connected edge as the drawing shows it: its length of the mode asked for as text (empty for
// NULL), the codes of its ends, and its bends as bendsText() writes them (empty for a straight
// edge).
struct DrawnEdge {
    QString ecode;
    QString length;
    QString pcode1;
    QString pcode2;
    QString bends;
};

// The drawing's reads: the points of project `dprid`, or its connected edges with their lengths
// of `mode`, stepped through one row at a time, so that no copy of a large project's rows is
// held. count() tells how many rows the read will give, for its progress. Each throws
// StoreError when the store fails.
class DrawnPointRows {
public:
    DrawnPointRows(Database& db, ProjectId dprid);
    ~DrawnPointRows();
    DrawnPointRows(const DrawnPointRows&) = delete;
    DrawnPointRows& operator=(const DrawnPointRows&) = delete;

    qint64 count() const { return m_count; }
    // The next row into `row`; false after the last.
    bool next(DrawnPoint& row);

private:
    std::unique_ptr<PreparedStatement> m_statement;
    QSqlQuery* m_query = nullptr; // the statement's, stepped by next()
    qint64 m_count = 0;
};

class DrawnEdgeRows {
public:
    DrawnEdgeRows(Database& db, ProjectId dprid, LengthMode mode);
    ~DrawnEdgeRows();
    DrawnEdgeRows(const DrawnEdgeRows&) = delete;
    DrawnEdgeRows& operator=(const DrawnEdgeRows&) = delete;

    qint64 count() const { return m_count; }
    bool next(DrawnEdge& row);

private:
    std::unique_ptr<PreparedStatement> m_statement;
    QSqlQuery* m_query = nullptr; // the statement's, stepped by next()
    qint64 m_count = 0;
};

// Gives back the memory in which the store's engine keeps the pages it has read (on a file, up to
// 64 MB); they are read from the file again when asked for. A drawing's reads pass over a large
// project's every page, which the drawing itself no longer needs. Throws StoreError.
void releaseReadPages(Database& db);
