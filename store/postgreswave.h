#pragma once

#include "preparedwave.h"
#include "waverecording.h"

#include <initializer_list>

// The wave's statements on a server store. The search holds the rows it will write, the
// frontier's edges are kept in the connection's own table as well, each statement that moves
// edges answers their count as its row, the writes over every row can be stopped while they run,
// and the iterations may run in the server's own function.
class PostgresWave final : public PreparedWave {
public:
    PostgresWave(Database& db, ProjectId dprid);

    void holdRows() override;
    bool resetStatus(const StillWanted& stillWanted) override;
    bool copyLengths(LengthMode mode, const StillWanted& stillWanted) override;
    void finishStatusReset() override;
    WaveArrivals nearestArrivals() override;
    int passIncidentEdges(const QString& pcode, qint64 clock) override;
    int leaveFrontier(qint64 id, qint64 clock) override;
    bool runsIterations() override;
    WaveIterations runIterations(const QString& endCode, qint64 clock, int limit,
                                 StatementProgress& watch) override;

private:
    // Runs `statements` in turn, watched as resetStatus() says.
    bool runWatched(std::initializer_list<QString> statements, const StillWanted& stillWanted);

    int m_runsIterations = -1;        // unknown until asked
    bool m_edgeStatusPending = false; // resetStatus() left the edges' status to copyLengths()
};

// The frontier read of a recording on a server, a statement of the store kept prepared.
class PostgresFrontierReader final : public FrontierReader {
public:
    PostgresFrontierReader(Database& db, ProjectId dprid);

    const std::vector<JoinedEdge>& joinedAt(const QString& pcode) override;

private:
    Database& m_db;
    const ProjectId m_project;
    PreparedStatement m_statement;
    std::vector<JoinedEdge> m_rows;
};
