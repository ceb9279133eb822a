/*
 * Runs the connectivity check's statements on the texts of the store's engine, and has that engine
 * make the wave's. The two that walk the graph run through the caller's watch, the short ones on a
 * DataSet. Values are bound by position, so each list must keep the order given in WaveSql.
 */
#include "wavestatements.h"

#include "database.h"
#include "statementprogress.h"
#include "storeengine.h"
#include "wavesql.h"

void fillIslinkCollapsed(Database& db, ProjectId dprid, const QString& beginCode,
                         StatementProgress& watch) {
    // Only adds rows: whatever `islink` already holds stays, so it must be emptied before.
    watch.run(waveSqlOf(db).fillCollapsed,
              {beginCode, dprid.value(), dprid.value(), beginCode, beginCode, dprid.value()});
}

bool connectedEdgeAt(Database& db, ProjectId dprid, const QString& pcode) {
    DataSet query(db);
    // The statement answers one row even when no edge matches, so there is always a value to read.
    query.open(waveSqlOf(db).connectedEdgeAt, {dprid.value(), pcode, dprid.value(), pcode});
    return query.boolean(QStringLiteral("touched"));
}

void clearIslink(DataSet& query) {
    query.execute(waveSqlOf(query.database()).clearIslink);
}

bool islinkNames(DataSet& query, const QString& pcode) {
    query.open(waveSqlOf(query.database()).touchingPoint, {pcode, pcode});
    return query.recordCount() > 0;
}

void floodIslink(Database& db, const QString& beginCode, const QString& code,
                 StatementProgress& watch) {
    // With beginCode A and code B, rows (B,C) and (C,D) both become (A,A), while (E,F) stays.
    watch.run(waveSqlOf(db).flood, {code, beginCode, beginCode});
}

const QString& waveStatementText(const Database& db, WaveStage stage) {
    const WaveSql& sql = waveSqlOf(db);
    switch (stage) {
    case WaveStage::Arrivals:
        return sql.arrivals;
    case WaveStage::Reach:
        return sql.reach;
    case WaveStage::PathRow:
        return sql.addPathRow;
    case WaveStage::IncidentEdges: {
        // Static because the function returns a reference, which a local string would leave
        // dangling.
        static const QString sqliteIncident = WaveSql::sqlite().incidentFirst +
                                              QStringLiteral(";\n") +
                                              WaveSql::sqlite().incidentSecond;
        static const QString postgresIncident = WaveSql::postgres().incidentFirst +
                                                QStringLiteral(";\n") +
                                                WaveSql::postgres().incidentSecond;
        // Compared by address: each set is a single static object, and a copy of the server's
        // would be taken for the file's.
        return &sql == &WaveSql::postgres() ? postgresIncident : sqliteIncident;
    }
    case WaveStage::Leave:
        break;
    }
    return sql.leave;
}

std::unique_ptr<WaveStatements> makeWaveStatements(Database& db, ProjectId dprid) {
    return db.engine().waveStatements(db, dprid);
}
