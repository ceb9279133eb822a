/*
 * Collects reasons and costs in two lists, an entry for each count above 0, and joins them with
 * the reasons first.
 */
#include "roadfaults.h"

#include <QStringList>

QString roadFaultCause(const RoadFaults& faults) {
    // Missing or outside nodes alone give no message; a road must have been dropped or cut.
    if (!faults.any())
        return {};
    QStringList reasons;
    if (faults.missingNodes > 0)
        reasons << QStringLiteral("道路引用的 %1 个节点在文件中不存在").arg(faults.missingNodes);
    // Shared by both outside counts; the example appears only when firstOutside is filled.
    const QString range =
        QStringLiteral("（纬度须在 -90 到 90 之间，经度须在 -180 到 180 之间%1）")
            .arg(faults.firstOutside.isEmpty()
                     ? QString()
                     : QStringLiteral("；例如%1 不是经纬度").arg(faults.firstOutside));
    if (faults.outsideNodes > 0)
        reasons << QStringLiteral("%1 个节点的坐标超出经纬度范围%2")
                       .arg(faults.outsideNodes)
                       .arg(range);
    if (faults.outsidePositions > 0)
        reasons
            << QStringLiteral("%1 个坐标超出经纬度范围%2").arg(faults.outsidePositions).arg(range);
    QStringList costs;
    if (faults.droppedRoads > 0)
        costs << QStringLiteral("%1 条道路因此被略去").arg(faults.droppedRoads);
    // The noun follows what was counted: positions if there are any, otherwise nodes.
    if (faults.cutRoads > 0)
        costs << QStringLiteral("%1 条道路在这些%2处断开")
                     .arg(faults.cutRoads)
                     .arg(faults.outsidePositions > 0 ? QStringLiteral("坐标")
                                                      : QStringLiteral("节点"));
    return (reasons + costs).join(QStringLiteral("，"));
}
