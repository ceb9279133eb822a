#include "waverecording.h"

#include "enginehandle.h"
#include "storeerror.h"

#include <sqlite3.h>

namespace {

// The frontier edges whose first end is the point, then those whose second end only is, each half
// a seek in its own index (the unary plus keeps the engine from the frontier's index, which would
// walk the whole frontier).
constexpr char Joined[] =
    "select id, 1, lengthDy, pcode2 from edges"
    " where dprid=?1 and Relation=TRUE and pcode1=?2 and +status=1"
    " union all select id, 0, lengthDy, pcode1 from edges"
    " where dprid=?1 and Relation=TRUE and pcode2=?2 and pcode1 is not ?2 and +status=1";

} // namespace

FrontierReader::FrontierReader(Database& db, ProjectId dprid) : m_db(engineHandle(db)) {
    if (!m_db)
        throw StoreError(QStringLiteral("单步演示需要SQLite数据库。"));
    if (sqlite3_prepare_v3(m_db, Joined, int(sizeof Joined - 1), SQLITE_PREPARE_PERSISTENT,
                           &m_statement, nullptr) != SQLITE_OK)
        fail();
    if (sqlite3_bind_int(m_statement, 1, dprid.value()) != SQLITE_OK)
        fail();
}

FrontierReader::~FrontierReader() {
    sqlite3_finalize(m_statement);
}

void FrontierReader::fail() const {
    throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

const std::vector<JoinedEdge>& FrontierReader::joinedAt(const QString& pcode) {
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
        edge.hasLength = sqlite3_column_type(m_statement, 2) != SQLITE_NULL;
        edge.lengthDy = sqlite3_column_int64(m_statement, 2);
        const auto* far = static_cast<const QChar*>(sqlite3_column_text16(m_statement, 3));
        edge.farEnd = QString(far, sqlite3_column_bytes16(m_statement, 3) / int(sizeof(QChar)));
    }
    sqlite3_reset(m_statement);
    if (result != SQLITE_DONE)
        fail();
    return m_rows;
}
