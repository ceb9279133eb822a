/*
 * Turns what the checks find in the store into refusals and messages for the user. The two
 * refusing functions query first and throw CommandError only on a finding, so a plain return means
 * the search may go on. The text functions touch no store and only fill in codes, lengths and
 * totals; waveNegativeLengthNote() picks between two of them and reports without refusing.
 */
#include "searchrules.h"

#include "commanderror.h"
#include "searchchecks.h"

void refuseLengthsNotInt32(Database& db, ProjectId dprid, LengthMode mode) {
    if (const std::optional<EdgeLength> bad = firstLengthNotInt32(db, dprid, mode))
        throw CommandError(
            QStringLiteral("边“%1”的边长“%2”不是 32 位整数，不能求最短路。请在边编辑窗口中改正。")
                .arg(bad->ecode, bad->length));
}

void refuseMissingEnds(Database& db, ProjectId dprid, const QString& beginCode,
                       const QString& endCode) {
    // Both points are looked up before anything is decided, so one message can name both when both
    // are gone.
    const bool begin = hasPoint(db, dprid, beginCode);
    const bool end = hasPoint(db, dprid, endCode);
    if (begin && end)
        return;
    // At least one is missing here, so a start still present means the end is gone: begin true and
    // end false names only `endCode`.
    const QString gone = begin ? QStringLiteral("终点%1").arg(endCode)
                         : end ? QStringLiteral("起点%1").arg(beginCode)
                               : QStringLiteral("起点%1和终点%2").arg(beginCode, endCode);
    throw CommandError(
        QStringLiteral(
            "%1已不在项目中（在检测连通之后被删除），不能求出最短路。请重新设置起点和终点。")
            .arg(gone));
}

// Both values go into one arg() call, which fills the markers in a single pass, so a code
// containing "%2" is kept as it stands.
QString negativeLengthText(const QString& ecode, const QString& length) {
    return QStringLiteral("边 %1 的长度为负（%2）：在无向图中沿这条边来回走，路程可以无限缩短，"
                          "不存在最短路。")
        .arg(ecode, length);
}

QString negativeCycleText(const QStringList& points, const QStringList& edges, qint64 total) {
    return QStringLiteral("单向边 %1 组成回路 %2，总长为负（%3）：沿这个回路一圈圈走下去，路程可以"
                          "无限缩短，不存在最短路。")
        .arg(edges.join(QStringLiteral("、")), points.join(QStringLiteral("→")))
        .arg(total);
}

QString negativeOneWayText(const QString& ecode, const QString& length, const QString& caption) {
    return QStringLiteral("单向边 %1 的长度为负（%2）：%3不能处理负的边长，求出的路线不一定最短。"
                          "请改用Bellmanford算法、Floyd算法或Johnson算法。")
        .arg(ecode, length, caption);
}

QString waveNegativeLengthNote(Database& db, ProjectId dprid, LengthMode mode) {
    const std::optional<EdgeLength> negative = firstNegativeLength(db, dprid, mode);
    if (!negative)
        return QString();
    // The leading line break lets the caller append the note directly to a report, while the empty
    // string above adds nothing.
    return QStringLiteral("\n\r") + (negative->oneway
                                         ? negativeOneWayText(negative->ecode, negative->length,
                                                              QStringLiteral("数据库波推法"))
                                         : negativeLengthText(negative->ecode, negative->length));
}
