#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QString>
#include <memory>

class Database;
class PreparedStatement;
class QSqlQuery;

// A point of a project as the drawing shows it, its name whole (wholetexts.h). NULL reads as "",
// 0 or false.
struct DrawnPoint {
    QString code;
    QString name;
    int x = 0;
    int y = 0;
    bool isBegin = false;
    bool isEnd = false;
};

// A connected edge as the drawing shows it: its length of the mode asked for as text (empty for
// NULL), the codes of its ends, its bends as bendsText() writes them (empty for a straight
// edge), and whether it is one-way (from pcode1 to pcode2).
struct DrawnEdge {
    QString ecode;
    QString length;
    QString pcode1;
    QString pcode2;
    QString bends;
    bool oneway = false;
};

// A read of the drawing's rows, stepped through one row at a time, so that no copy of a large
// project's rows is held; count() tells how many rows it will give, for its progress. Throws
// StoreError when the store fails.
class SteppedRows {
public:
    SteppedRows(const SteppedRows&) = delete;
    SteppedRows& operator=(const SteppedRows&) = delete;

    qint64 count() const { return m_count; }

protected:
    // Counts the rows of `countSql`, then runs `sql`; both take the project's id alone.
    SteppedRows(Database& db, const QString& countSql, const QString& sql, ProjectId dprid);
    ~SteppedRows();
    // The statement on its next row; null after the last.
    QSqlQuery* step();

private:
    std::unique_ptr<PreparedStatement> m_statement;
    QSqlQuery* m_query = nullptr; // the statement's
    qint64 m_count = 0;
};

// The points of project `dprid`.
class DrawnPointRows final : public SteppedRows {
public:
    DrawnPointRows(Database& db, ProjectId dprid);
    // The next row into `row`; false after the last.
    bool next(DrawnPoint& row);
};

// The connected edges of project `dprid` with their lengths of `mode`.
class DrawnEdgeRows final : public SteppedRows {
public:
    DrawnEdgeRows(Database& db, ProjectId dprid, LengthMode mode);
    bool next(DrawnEdge& row);
};

// Gives back the memory in which the store's engine keeps the pages it has read (on a file, up to
// 64 MB); they are read from the file again when asked for. A drawing's reads pass over a large
// project's every page, which the drawing itself no longer needs. Throws StoreError.
void releaseReadPages(Database& db);
