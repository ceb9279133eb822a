#pragma once

#include "dataset.h"
#include "lengthmode.h"
#include "pathties.h"
#include "projectid.h"
#include "workprogress.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class Database;
class StatementProgress;

// The statements of the connectivity check and of the wave search, on the search's own columns
// and tables: `islink`, `path`, and `status` and `lengthDy` of points and edges. What the
// statements mean for the search, and the order they run in, is the search's; here they are
// prepared and run, on the texts of the store's engine (store/wavesql.h). Each throws StoreError
// when the store fails.

// --- The connectivity check's scratch table `islink`: one row (pa, pb) per connected edge.

// Empties `islink`, on the query object `query`.
void clearIslink(DataSet& query);

// Whether a row of `islink` names `pcode` at either end. `query` is left open on those rows.
bool islinkNames(DataSet& query, const QString& pcode);

// Collapses every `islink` row reachable from `code` so that both of its ends read `beginCode`:
// one statement, in which the engine walks the rows from `code` through both of their ends, each
// point once, by the rows' indexes, then rewrites every row at a point it reached. No call stack
// grows with the graph, so a chain of any length is flooded. Run through `watch`: a server that
// ends it at the caller's request leaves the rows as they were.
void floodIslink(Database& db, const QString& beginCode, const QString& code,
                 StatementProgress& watch);

// Fills `islink` with the ends of every connected edge of project `dprid`, one row each in the
// edges' id order, with every end the start point `beginCode` reaches already collapsed to read
// `beginCode`: the rows a fill followed by a flood from `beginCode` leaves, written once. The
// engine walks the edges from `beginCode` by their indexes, each point once, a one-way edge from
// its first end only (so its two ends may be collapsed apart), so a chain of any length is
// walked. Run through `watch`: a server that ends it at the
// caller's request leaves `islink` as it was.
void fillIslinkCollapsed(Database& db, ProjectId dprid, const QString& beginCode,
                         StatementProgress& watch);

// Whether a connected edge of project `dprid` has `pcode` at either end.
bool connectedEdgeAt(Database& db, ProjectId dprid, const QString& pcode);

// --- The wave's statements on one project.

// The statements of one iteration of the wave, as those who watch it name them.
enum class WaveStage : int {
    Arrivals,      // nearestArrivals()
    Reach,         // reach()
    PathRow,       // addPathRow()
    IncidentEdges, // passIncidentEdges(): two statements
    Leave,         // leaveFrontier()
};
inline constexpr int WaveStageCount = 5;
// The text of the statements of `stage`, as the engine of `db` runs them.
const QString& waveStatementText(const Database& db, WaveStage stage);

// One edge of the frontier's nearest arrival.
struct WaveArrival {
    qint64 id = 0;
    QString ecode;
    QString pcode1;
    QString pcode2;
};

// The frontier's nearest arrivals: the clock at which they arrive and the edges, in id order.
struct WaveArrivals {
    qint64 time = 0;
    std::vector<WaveArrival> edges; // empty when no edge of the frontier has a length
};

// What a run of iterations in the server answers (see WaveStatements::runIterations()).
struct WaveIterations {
    // Cancelled: the server ended the run at the caller's request; none of it is kept.
    enum class Outcome { Running, Arrived, Stuck, Cancelled };
    Outcome outcome = Outcome::Running;
    qint64 clock = 0;
    int iterations = 0;
    qint64 reached = 0;   // points the iterations reached
    QString lastEdge;     // when arrived: the first edge that arrived at the end point
    QString lastPrevious; // and the point it came from
};

// The wave's statements on one project, one implementation per engine (store/sqlitewave.h,
// store/postgreswave.h), made by makeWaveStatements(). Each keeps its statements prepared for the
// life of the object.
class WaveStatements {
public:
    virtual ~WaveStatements() = default;
    WaveStatements(const WaveStatements&) = delete;
    WaveStatements& operator=(const WaveStatements&) = delete;

    // On a server, holds every point and edge row for the open transaction, so that another
    // program's write of a row the wave only reaches later waits for the search (or gives up,
    // told in Chinese) instead of making the search's own write of it fail. Run first in the
    // search's transaction, it holds the rows as the search sees them. A file is held whole by
    // its write transaction already.
    virtual void holdRows() = 0;
    // `status` 0 on every point and edge of both projects; rows that already hold it are not
    // rewritten, which spares a large project's unconnected edges a write on every search. On a
    // server the edges' part is written by copyLengths(), with their lengths, or by
    // finishStatusReset() when the search ends before it; and the frontier's own table there
    // (see store/schema/postgresql/0003_wave_function.sql) is made when the connection lacks it,
    // and emptied. On a server `stillWanted` (when given) is asked while the writes run, and a no
    // ends the running one at once, undone, and runs none after it: the answer is then false.
    // Elsewhere it is not asked, and the answer is always true.
    virtual bool resetStatus(const StillWanted& stillWanted) = 0;
    // Copies the lengths of `mode` into `lengthDy` of every edge of both projects, again leaving
    // equal rows alone. Watched on a server as resetStatus() is.
    virtual bool copyLengths(LengthMode mode, const StillWanted& stillWanted) = 0;
    // Writes what resetStatus() left for copyLengths() when that will not run.
    virtual void finishStatusReset() = 0;
    // Empties `path` and the ties of the last search.
    virtual void clearPath() = 0;

    // The frontier (connected edges of status 1) edges whose arrival (`lengthDy`) is the
    // smallest, read as a whole before anything is written.
    virtual WaveArrivals nearestArrivals() = 0;
    // Marks the point `pcode` of the project reached (status 2) when it is unreached (status 0);
    // answers whether it was.
    virtual bool reach(const QString& pcode) = 0;
    // Counts one more reached end on every connected edge at `pcode` still of status 0 or 1: one
    // of status 0 joins the frontier, its arrival `clock` plus its length; one of status 1 leaves
    // it, given what remained of it (arrival minus `clock`). An edge from the point to itself
    // counts once. A one-way edge whose second end is `pcode` is not entered there: of status 0
    // it stays so. Answers the number of edges changed.
    virtual int passIncidentEdges(const QString& pcode, qint64 clock) = 0;
    // The frontier edge `id` leaves it (status 2) with what remained of it at `clock`; answers
    // whether it did.
    virtual int leaveFrontier(qint64 id, qint64 clock) = 0;
    // Every frontier edge of the project is given what remains of it at `clock`.
    virtual void settleFrontier(qint64 clock) = 0;

    // Whether the store runs the iterations itself (a server store holding the wave's function):
    // asked of the store once per object.
    virtual bool runsIterations() = 0;
    // Up to `limit` iterations in the store, from `clock` towards `endCode`: the same statements
    // as nearestArrivals(), reach(), addPathRow(), passIncidentEdges(), leaveFrontier() and the
    // ties in the order the search runs them, without a round trip for each. Only where
    // runsIterations(). Run through `watch`, which may end it (Outcome::Cancelled).
    virtual WaveIterations runIterations(const QString& endCode, qint64 clock, int limit,
                                         StatementProgress& watch) = 0;

    // Adds the `path` row (pcode, subpcode, ecode).
    virtual void addPathRow(const QString& pcode, const QString& subpcode,
                            const QString& ecode) = 0;
    // Writes the route of `endCode` as its `path` rows (subpcode, ecode), in route order: the
    // rows of the points before `previous`, followed back through `path` from `previous` to the
    // point that has none, then (`previous`, `lastEdge`).
    virtual void addEndRoute(const QString& previous, const QString& lastEdge,
                             const QString& endCode) = 0;

protected:
    WaveStatements() = default;
};

// The wave's statements on project `dprid` of `db`, for the engine the store runs on.
// (One branch on the engine: moves into the store's engine interface.)
std::unique_ptr<WaveStatements> makeWaveStatements(Database& db, ProjectId dprid);
