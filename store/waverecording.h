#pragma once

#include "dataset.h"
#include "projectid.h"

#include <QString>
#include <vector>

class Database;

// What a recorded wave reads of the rows its statements changed: the connected edges at one
// point, right after the point was reached and its edges moved. Two look-ups by the edges' end
// indexes, so a recording never reads a whole table per iteration.

// One connected edge at the point, as it stands in the store.
struct IncidentEdge {
    qint64 id = 0;
    QString ecode;
    QString pcode1;
    QString pcode2;
    int status = 0;
    bool hasLength = false; // `lengthDy` is not NULL
    qint64 lengthDy = 0;
};

class IncidentEdgeReader {
public:
    IncidentEdgeReader(Database& db, ProjectId dprid);
    IncidentEdgeReader(const IncidentEdgeReader&) = delete;
    IncidentEdgeReader& operator=(const IncidentEdgeReader&) = delete;

    // The connected edges of the project at `pcode`, an edge from the point to itself once; the
    // rows are valid until the next call. Throws StoreError.
    const std::vector<IncidentEdge>& read(const QString& pcode);

private:
    Database& m_db;
    const ProjectId m_project;
    PreparedStatement m_statement;
    std::vector<IncidentEdge> m_rows;
};
