/*
 * Holds the fixed texts that the search command shows as it moves from finding the ends, through
 * the connectivity check, to the route.
 */
#pragma once

#include <QString>

// What every search command tells, written once.
namespace SearchMessages {
inline QString noStart() {
    return QStringLiteral("还没有设置起点");
}
inline QString noEnd() {
    return QStringLiteral("还没有设置终点");
}
inline QString notConnected() {
    return QStringLiteral("起点和终点检测到是不连通的，不能继续求解最短路。");
}
// The in-memory search also shows this just before noLength().
inline QString connected() {
    return QStringLiteral("起点和终点检测到是连通的，点击确定后继续求解最短路。。。");
}
inline QString noLength() {
    return QStringLiteral("终点只能经由没有边长的边到达，不能求出最短路。");
}
inline QString found() {
    return QStringLiteral("OK");
}
} // namespace SearchMessages
