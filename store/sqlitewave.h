#pragma once

#include "preparedwave.h"
#include "waverecording.h"

struct sqlite3;
struct sqlite3_stmt;

// The wave's statements on a store in a file. The write transaction holds the file whole, the
// engine counts the rows each statement changed, and the frontier is read from the edges' own
// index; the iterations are run one statement at a time by the program.
class SqliteWave final : public PreparedWave {
public:
    SqliteWave(Database& db, ProjectId dprid);

    void holdRows() override {}
    bool resetStatus(const StillWanted& stillWanted) override;
    bool copyLengths(LengthMode mode, const StillWanted& stillWanted) override;
    void finishStatusReset() override {}
    WaveArrivals nearestArrivals() override;
    int passIncidentEdges(const QString& pcode, qint64 clock) override;
    int leaveFrontier(qint64 id, qint64 clock) override;
    bool runsIterations() override { return false; }
    WaveIterations runIterations(const QString& endCode, qint64 clock, int limit,
                                 StatementProgress& watch) override;
};

// The frontier read of a recording in a file, stepped through the engine's own interface, as it
// runs once for every point reached.
class SqliteFrontierReader final : public FrontierReader {
public:
    // Throws StoreError when the statement cannot be prepared.
    SqliteFrontierReader(Database& db, ProjectId dprid);
    ~SqliteFrontierReader() override;

    const std::vector<JoinedEdge>& joinedAt(const QString& pcode) override;

private:
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::vector<JoinedEdge> m_rows;
};
