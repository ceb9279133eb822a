/*
 * Carries out a wave's steps as prepared SQL on an SQLite store, and reads the edges joined to a
 * point by stepping the engine directly. The wave's methods bind the project, point or clock, run
 * through Qt's driver and hand back arrivals or counts of changed rows. The reader keeps one
 * statement on the driver's own connection, so it sees what the wave has written even before a
 * commit.
 */
#include "sqlitewave.h"

#include "database.h"
#include "sqliteengine.h"
#include "storeerror.h"

#include <QSqlQuery>
#include <sqlite3.h>

SqliteWave::SqliteWave(Database& db, ProjectId dprid)
    : PreparedWave(db, dprid, WaveSql::sqlite()) {}

// A file's statement always runs to its end (an interrupted write would undo the whole
// transaction): the user is not asked here.
bool SqliteWave::resetStatus(const StillWanted&) {
    m_once.execute(m_sql.resetEdges);
    m_once.execute(m_sql.resetPoints);
    return true;
}

bool SqliteWave::copyLengths(LengthMode mode, const StillWanted&) {
    // A column name cannot be bound as a value, so it is put into the text.
    m_once.execute(m_sql.copyLengths.arg(lengthColumn(mode)));
    return true;
}

WaveArrivals SqliteWave::nearestArrivals() {
    return readArrivals(
        m_arrivals.run(m_db, m_sql.arrivals, {m_project.value(), m_project.value()}));
}

int SqliteWave::passIncidentEdges(const QString& pcode, qint64 clock) {
    QSqlQuery& first =
        m_incidentFirst.run(m_db, m_sql.incidentFirst, {clock, clock, m_project.value(), pcode});
    // The driver takes this count from the connection's latest change, so it must be read before
    // the second statement runs.
    int changed = first.numRowsAffected();
    first.finish();
    QSqlQuery& second = m_incidentSecond.run(m_db, m_sql.incidentSecond,
                                             {clock, clock, m_project.value(), pcode, pcode});
    changed += second.numRowsAffected();
    second.finish();
    return changed;
}

int SqliteWave::leaveFrontier(qint64 id, qint64 clock) {
    QSqlQuery& query = m_leave.run(m_db, m_sql.leave, {clock, id});
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

WaveIterations SqliteWave::runIterations(const QString&, qint64, int, StatementProgress&) {
    throw StoreError(QStringLiteral("这个数据库不能自己运行最短路的迭代。"));
}

SqliteFrontierReader::SqliteFrontierReader(Database& db, ProjectId dprid)
    : m_db(SqliteEngine::handle(db)) {
    if (!m_db)
        throw StoreError(QStringLiteral("单步演示需要SQLite数据库。"));
    const QByteArray joined = WaveSql::sqlite().joined.toUtf8();
    if (sqlite3_prepare_v3(m_db, joined.constData(), int(joined.size()), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr) != SQLITE_OK)
        fail();
    if (sqlite3_bind_int(m_statement, 1, dprid.value()) != SQLITE_OK)
        fail();
}

SqliteFrontierReader::~SqliteFrontierReader() {
    sqlite3_finalize(m_statement);
}

void SqliteFrontierReader::fail() const {
    throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

// The returned rows are overwritten by the next call; a caller that needs them longer must copy
// them.
const std::vector<JoinedEdge>& SqliteFrontierReader::joinedAt(const QString& pcode) {
    m_rows.clear();
    // The text stays alive and unchanged until the statement is reset below.
    if (sqlite3_bind_text16(m_statement, 2, pcode.utf16(), int(pcode.size() * sizeof(char16_t)),
                            SQLITE_STATIC) != SQLITE_OK)
        fail();
    int result = SQLITE_ROW;
    while ((result = sqlite3_step(m_statement)) == SQLITE_ROW) {
        JoinedEdge& edge = m_rows.emplace_back();
        edge.id = sqlite3_column_int64(m_statement, 0);
        edge.firstEnd = sqlite3_column_int(m_statement, 1) != 0;
        // A null length reads as 0 below, so only this flag tells it from a real zero.
        edge.hasLength = sqlite3_column_type(m_statement, 2) != SQLITE_NULL;
        edge.lengthDy = sqlite3_column_int64(m_statement, 2);
        const auto* far = static_cast<const QChar*>(sqlite3_column_text16(m_statement, 3));
        // The size comes in bytes: 12 bytes make 6 characters. The text is copied because the next
        // step invalidates the engine's buffer.
        edge.farEnd = QString(far, sqlite3_column_bytes16(m_statement, 3) / int(sizeof(QChar)));
    }
    // Reset comes before the check so that the statement can be bound again even after a failed
    // step; the step's error message survives it for fail().
    sqlite3_reset(m_statement);
    if (result != SQLITE_DONE)
        fail();
    return m_rows;
}
