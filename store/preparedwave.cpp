/*
 * Runs the search statements that both engines answer alike, taking each text from the WaveSql
 * passed in. The constructor keeps references to the database and the texts, so both must outlive
 * the object.
 */
#include "preparedwave.h"

#include "pathties.h"

#include <QSqlQuery>

PreparedWave::PreparedWave(Database& db, ProjectId dprid, const WaveSql& sql)
    : m_db(db), m_project(dprid), m_sql(sql), m_once(db) {}

void PreparedWave::clearPath() {
    m_once.execute(m_sql.clearPath);
    clearTies(m_db);
}

bool PreparedWave::reach(const QString& pcode) {
    // The row count is read before finish(), because an inactive query answers -1. A count of 0 or
    // -1 means the point was not reached.
    QSqlQuery& query = m_reach.run(m_db, m_sql.reach, {m_project.value(), pcode});
    const bool reached = query.numRowsAffected() > 0;
    query.finish();
    return reached;
}

void PreparedWave::settleFrontier(qint64 clock) {
    m_once.execute(m_sql.settle, {clock, m_project.value()});
}

void PreparedWave::addPathRow(const QString& pcode, const QString& subpcode, const QString& ecode) {
    m_addPathRow.run(m_db, m_sql.addPathRow, {pcode, subpcode, ecode}).finish();
}

void PreparedWave::addEndRoute(const QString& previous, const QString& lastEdge,
                               const QString& endCode) {
    m_once.execute(m_sql.endRoute, {previous, lastEdge, endCode});
}

WaveArrivals PreparedWave::readArrivals(QSqlQuery& query) {
    WaveArrivals arrivals;
    while (query.next()) {
        // The time comes from the first row alone, so the statement must give the same value in
        // column 4 of each row.
        if (arrivals.edges.empty())
            arrivals.time = query.value(4).toLongLong();
        arrivals.edges.push_back({query.value(0).toLongLong(), query.value(1).toString(),
                                  query.value(2).toString(), query.value(3).toString()});
    }
    query.finish();
    return arrivals;
}
