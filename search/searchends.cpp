/*
 * Looks up the start and end codes by their flags and keeps them for the search classes built on
 * this one.
 */
#include "searchends.h"

#include "routerows.h"

namespace {

// When no point is flagged, `code` keeps its earlier value.
bool firstFlagged(Database& db, PointFlag flag, ProjectId dprid, QString& code) {
    std::optional<QString> found = firstFlaggedPoint(db, dprid, flag);
    if (!found)
        return false;
    code = std::move(*found);
    return true;
}

} // namespace

SearchEnds::SearchEnds(Database& db, ProjectId dprid) : m_db(db), m_dprid(dprid) {}

bool SearchEnds::findBegin() {
    return firstFlagged(m_db, PointFlag::Begin, m_dprid, m_beginCode);
}

bool SearchEnds::findEnd() {
    return firstFlagged(m_db, PointFlag::End, m_dprid, m_endCode);
}
