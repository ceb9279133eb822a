#pragma once

#include "dataset.h"
#include "wavesql.h"
#include "wavestatements.h"

// What the wave's statements do alike on both engines, each on its own engine's texts (WaveSql):
// the statements kept prepared, and those whose answer both engines give the same way. The
// engines' own classes (SqliteWave, PostgresWave) add the rest.
class PreparedWave : public WaveStatements {
public:
    void clearPath() override;
    bool reach(const QString& pcode) override;
    void settleFrontier(qint64 clock) override;
    void addPathRow(const QString& pcode, const QString& subpcode, const QString& ecode) override;
    void addEndRoute(const QString& previous, const QString& lastEdge,
                     const QString& endCode) override;

protected:
    PreparedWave(Database& db, ProjectId dprid, const WaveSql& sql);

    // The nearest arrivals read straight from `query`, the arrivals statement just run (a few
    // rows, once an iteration): edge id, code, ends and arrival.
    static WaveArrivals readArrivals(QSqlQuery& query);

    Database& m_db;
    const ProjectId m_project;
    const WaveSql& m_sql;
    DataSet m_once; // the statements that run once a search
    PreparedStatement m_arrivals;
    PreparedStatement m_reach;
    PreparedStatement m_addPathRow;
    PreparedStatement m_incidentFirst;
    PreparedStatement m_incidentSecond;
    PreparedStatement m_leave;
};
