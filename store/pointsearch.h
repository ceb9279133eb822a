#pragma once

#include "projectid.h"

#include <QString>
#include <vector>

class Database;

// A point of a project as the search for points lists it.
struct PointMatch {
    QString code;
    QString name; // whole
};

// The points of project `dprid` whose code or whole name (wholetexts.h) holds `text` (letters of
// the Latin alphabet in either case), in id order, at most `limit` of them; none for an empty text.
// Throws StoreError.
std::vector<PointMatch> findPointsMatching(Database& db, ProjectId dprid, const QString& text,
                                           int limit = 500);
