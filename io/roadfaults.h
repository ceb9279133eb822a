#pragma once

#include <QString>

// What a road network's file held that could not be used: roads passing nodes that the file
// lacks, or whose coordinates lie outside longitude [-180, 180] and latitude [-90, 90]. Such a
// node cuts its road; a road with no stretch left is dropped.
struct RoadFaults {
    qsizetype droppedRoads = 0;     // roads of which nothing remains
    qsizetype cutRoads = 0;         // roads cut at such nodes, some stretch of them kept
    qsizetype missingNodes = 0;     // references to nodes the file lacks
    qsizetype outsideNodes = 0;     // distinct nodes outside the range
    qsizetype outsidePositions = 0; // positions outside the range (in a file without nodes)
    QString firstOutside;           // the first of those, where it lies and its coordinates

    bool any() const { return droppedRoads > 0 || cutRoads > 0; }
};

// What was wrong and what it cost, in a sentence without its full stop: "道路引用的 3 个节点在
// 文件中不存在，1 条道路因此被略去". Empty when nothing was.
QString roadFaultCause(const RoadFaults& faults);
