#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QString>
#include <optional>
#include <vector>

class Database;
class DataSet;

// The rows every search reads and writes around its route: the project's start and end point,
// and the end point's route in `path`. Each throws StoreError when the store fails.

enum class PointFlag { Begin, End };

// The code of the first point of project `dprid` (by id) flagged as start (`isbegin`) or end
// (`isend`); nothing when no point is.
std::optional<QString> firstFlaggedPoint(Database& db, ProjectId dprid, PointFlag flag);

// One row of a route in `path`, with its edge's length.
struct RouteRow {
    QString subpcode;
    QString ecode;
    qint64 length = 0; // the edge's length in the column asked for; missing or NULL reads 0
};

// The `path` rows of `endCode` in the order written, each with the length of `mode` of the edge
// of project `dprid` it names. Read on the query object `query`, which is left open on them.
std::vector<RouteRow> readRouteRows(DataSet& query, ProjectId dprid, const QString& endCode,
                                    LengthMode mode);

// One route row to write: the point reached and the edge it was reached by.
struct PathRow {
    QString subpcode;
    QString ecode;
};

// Empties `path`, then writes `rows` in order as the rows of `endCode`, a few hundred rows a
// statement.
void replacePath(Database& db, const QString& endCode, const std::vector<PathRow>& rows);
