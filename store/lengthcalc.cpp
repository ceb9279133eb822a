#include "lengthcalc.h"

#include "dataset.h"
#include "transaction.h"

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

void UpdateLengthCal(DataSet& walk, DataSet& update, ProjectId dprid) {
    const int project = dprid.value();
    Transaction transaction(walk.database(), OnError::KeepWhatRan);
    walk.close();
    // Each end's coordinates are those of the first point bearing its code, as a look-up of the
    // code gives them: one look-up of the points' code index per end, rather than once for each
    // coordinate of each end.
    walk.open(QStringLiteral("select e.ecode, e.lengthcal, p1.px as px1, p2.px as px2,"
                             " p1.py as py1, p2.py as py2,"
                             " exists (select 1 from edges where ecode=e.ecode and id<>e.id)"
                             " as shared"
                             " from edges as e left join points as p1 on p1.id="
                             "(select min(id) from points where dprid=? and pcode=e.pcode1)"
                             " left join points as p2 on p2.id="
                             "(select min(id) from points where dprid=? and pcode=e.pcode2)"
                             " where e.dprid=? and e.Relation=TRUE order by e.id"),
              {project, project, project});
    // Rows that already hold the length are left as they are: the same result without a write.
    // A row whose code no other row bears and that holds its length needs no statement at all.
    // The length held is a whole number of the column's type as the driver gives it (a file's
    // engine: 64 bits; a server: the column's 32); a NULL holds none, though a server's driver
    // gives it as a null number that reads 0.
    const QString sql = QStringLiteral(
        "update edges set lengthcal=? where ecode=? and lengthcal is distinct from ?");
    for (walk.first(); !walk.eof(); walk.next()) {
        const int length = truncatedDistance(
            walk.integer(QStringLiteral("px1")), walk.integer(QStringLiteral("py1")),
            walk.integer(QStringLiteral("px2")), walk.integer(QStringLiteral("py2")));
        const QVariant stored = walk.value(QStringLiteral("lengthcal"));
        const bool whole =
            stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int;
        if (!walk.boolean(QStringLiteral("shared")) && whole && !stored.isNull() &&
            stored.toLongLong() == length)
            continue;
        update.close();
        update.execute(sql, {length, walk.text(QStringLiteral("ecode")), length});
    }
    transaction.commit();
}
