#include "waverecording.h"

#include <QSqlQuery>

namespace {

// The edges whose first end is the point, then those whose second end only is, each half a seek
// in its own index.
const QString Incident =
    QStringLiteral("select id, ecode, pcode1, pcode2, status, lengthDy from edges"
                   " where dprid=? and Relation=TRUE and pcode1=?"
                   " union all select id, ecode, pcode1, pcode2, status, lengthDy from edges"
                   " where dprid=? and Relation=TRUE and pcode2=? and pcode1 is not ?");

} // namespace

IncidentEdgeReader::IncidentEdgeReader(Database& db, ProjectId dprid)
    : m_db(db), m_project(dprid) {}

const std::vector<IncidentEdge>& IncidentEdgeReader::read(const QString& pcode) {
    const qint64 project = m_project.value();
    QSqlQuery& query = m_statement.run(m_db, Incident, {project, pcode, project, pcode, pcode});
    m_rows.clear();
    while (query.next()) {
        IncidentEdge& edge = m_rows.emplace_back();
        edge.id = query.value(0).toLongLong();
        edge.ecode = query.value(1).toString();
        edge.pcode1 = query.value(2).toString();
        edge.pcode2 = query.value(3).toString();
        edge.status = query.value(4).toInt();
        const QVariant length = query.value(5);
        edge.hasLength = !length.isNull();
        edge.lengthDy = length.toLongLong();
    }
    query.finish();
    return m_rows;
}
