#include "lengthcalc.h"

#include "dataset.h"
#include "storeerror.h"

#include <algorithm>
#include <climits>
#include <cmath>

int truncatedDistance(int x1, int y1, int x2, int y2) {
    const qint64 dx = qint64(x1) - x2;
    const qint64 dy = qint64(y1) - y2;
    const double squares = static_cast<double>(dx * dx) + static_cast<double>(dy * dy);
    // Coordinates at the far ends of the 32-bit range could give more than an int holds.
    return static_cast<int>(std::min(std::trunc(std::sqrt(squares)), double(INT_MAX)));
}

namespace {

// The updates of one computation as one unit of work: a savepoint, which nests inside a caller's
// transaction and otherwise commits when released, so that thousands of edges do not each pay
// for a commit of their own. Left by an error, the lengths written so far are still kept.
class UpdateBatch {
public:
    explicit UpdateBatch(DataSet& query) : m_query(query) {
        m_query.execute(QStringLiteral("savepoint lengthcal"));
    }
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

    ~UpdateBatch() {
        if (m_released)
            return;
        try {
            release();
        } catch (const StoreError&) {
            try {
                m_query.execute(QStringLiteral("rollback to lengthcal"));
                release();
            } catch (const StoreError&) {
                // Nothing more can be done; the caller reports the first error.
            }
        }
    }

    void release() {
        m_query.execute(QStringLiteral("release lengthcal"));
        m_released = true;
    }

private:
    DataSet& m_query;
    bool m_released = false;
};

} // namespace

void UpdateLengthCal(DataSet& walk, DataSet& update, const QString& dprid) {
    const int project = dprid.toInt();
    walk.close();
    walk.open(QStringLiteral("select e.ecode,"
                             "(select px from points where pcode=e.pcode1 and dprid=?) as px1,"
                             "(select px from points where pcode=e.pcode2 and dprid=?) as px2,"
                             "(select py from points where pcode=e.pcode1 and dprid=?) as py1,"
                             "(select py from points where pcode=e.pcode2 and dprid=?) as py2"
                             " from edges as e where dprid=? and Relation=TRUE"),
              {project, project, project, project, project});
    const QString sql = QStringLiteral("update edges set lengthcal=? where ecode=?");
    UpdateBatch batch(update);
    for (walk.first(); !walk.eof(); walk.next()) {
        const QString ecode = walk.text(QStringLiteral("ecode"));
        const int length = truncatedDistance(
            walk.integer(QStringLiteral("px1")), walk.integer(QStringLiteral("py1")),
            walk.integer(QStringLiteral("px2")), walk.integer(QStringLiteral("py2")));
        update.close();
        update.execute(sql, {length, ecode});
    }
    update.close();
    batch.release();
}
