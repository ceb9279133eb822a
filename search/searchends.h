#pragma once

#include "projectid.h"

#include <QString>

class Database;

// The start and end point of a project as every search finds them: the first point in the
// store's order (by id) flagged as start, and likewise as end.
class SearchEnds {
public:
    SearchEnds(Database& db, ProjectId dprid);

    // The first point of the project flagged as start; false when there is none. Throws
    // StoreError.
    bool findBegin();
    // The first point of the project flagged as end; false when there is none. Throws StoreError.
    bool findEnd();
    const QString& beginCode() const { return m_beginCode; }
    const QString& endCode() const { return m_endCode; }

protected:
    Database& m_db;
    const ProjectId m_dprid;
    QString m_beginCode;
    QString m_endCode;
};
