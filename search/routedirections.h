#pragma once

#include <QPoint>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// A route on a road network told street by street, as a driver reads it: "从 … 出发，沿 X 路向东
// 350 米", "右转进入 Y 路 1.2 千米", …, "到达 …". Works on the drawing's canvas, where north is up
// (y grows southwards); no store, no widgets.

// One edge as the route walks it.
struct DirectionsEdge {
    qint64 length = 0;         // the stored length (the file's length times the project's factor)
    QString street;            // the street's whole name; empty for a road without one
    std::vector<QPoint> bends; // in canvas pixels, in the edge's stored order (first to second)
    bool backward = false;     // walked from its second point to its first
};

// A route as the search found it.
struct DirectionsRoute {
    QString from;                      // how the start point is named
    QString to;                        // how the end point is named
    std::vector<QPointF> points;       // canvas places from the start point to the end point
    std::vector<DirectionsEdge> edges; // edges[i] leads from points[i] to points[i + 1]
    double factor = 1; // stored ÷ factor = metres: the project's length factor, or for lengths
                       // computed on the canvas its pixels a metre
};

// How a driver turns from the street it arrives on to the one it leaves on, by the angle between
// the last stretch arriving and the first stretch leaving: under 20° 直行, under 45° 稍向左 /
// 稍向右, under 135° 左转 / 右转, under 170° 向左急转 / 向右急转, from 170° on 掉头.
enum class Turn { Straight, SlightLeft, Left, SharpLeft, SlightRight, Right, SharpRight, UTurn };

// The turn from the direction `arriving` to `leaving`, both canvas vectors (y southwards).
Turn turnBetween(QPointF arriving, QPointF leaving);
// "直行", "稍向左", "左转", "向左急转", "稍向右", "右转", "向右急转", "掉头".
QString turnText(Turn turn);
// The compass heading of a canvas vector, as "北", "东北", "东", … (eight directions).
QString headingText(QPointF direction);
// "350 米" under a kilometre, "1.2 千米" up to 10 km, "12 千米" from there on.
QString distanceText(double metres);

// One step of the directions: a stretch along one street.
struct DirectionStep {
    QString street;             // "无名道路" for a road without a name
    Turn turn = Turn::Straight; // how it is entered (the first step: not turned into)
    QString heading;            // the first step's compass heading; empty for the others
    double metres = 0;          // how far it goes
};

// The route's steps: consecutive edges of the same street make one step (except where the route
// turns back on it, or turns at a junction of roads without a name); each change of street is a
// step entered by the turn at that junction. Empty for a route of one point.
std::vector<DirectionStep> directionSteps(const DirectionsRoute& route);

// The directions as lines to read, unnumbered: the first "从 A 出发，沿 X 向东北 350 米", then one
// line a step ("右转进入 Y 1.2 千米"), the last "到达 B". A route of one point: "起点就是终点：A".
QStringList directionLines(const DirectionsRoute& route);
