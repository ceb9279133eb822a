#include "searchends.h"

#include "dataset.h"

namespace {

bool firstFlagged(Database& db, const QString& flag, const QString& dprid, QString& code) {
    DataSet query(db);
    // The flag's name comes from the fixed pair isbegin / isend, never from input.
    query.open(QStringLiteral("select pcode from points where %1=TRUE and dprid=? order by id"
                              " limit 1")
                   .arg(flag),
               {dprid.toInt()});
    if (query.recordCount() == 0)
        return false;
    query.first();
    code = query.text(QStringLiteral("pcode"));
    return true;
}

} // namespace

SearchEnds::SearchEnds(Database& db, const QString& dprid) : m_db(db), m_dprid(dprid) {}

bool SearchEnds::findBegin() {
    return firstFlagged(m_db, QStringLiteral("isbegin"), m_dprid, m_beginCode);
}

bool SearchEnds::findEnd() {
    return firstFlagged(m_db, QStringLiteral("isend"), m_dprid, m_endCode);
}
