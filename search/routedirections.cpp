/*
 * Turns a route of points and edges into steps and then into lines of text. The route is first
 * flattened into one line of canvas places, so that turns are measured on the stretches next to a
 * junction, bends included, and not between junctions. Edges are then merged into steps by street
 * name and turn, and the lines are worded from the finished steps. Distances stay unrounded until
 * they are worded.
 */
#include "routedirections.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

const QString NoName = QStringLiteral("无名道路");

double degrees(double radians) {
    return radians * 180.0 / std::numbers::pi;
}

// The route as one line on the canvas, places that repeat the one before left out, and where on
// it each route point lies.
struct RouteLine {
    std::vector<QPointF> places;
    std::vector<size_t> pointAt; // the index in `places` of each route point

    // Skipping repeats leaves no stretch of zero length between neighbouring places, so each
    // stretch has a direction.
    void add(QPointF place) {
        if (places.empty() || places.back() != place)
            places.push_back(place);
    }
    // The direction of the stretch that ends at the place `at`, or of the one that starts there.
    std::optional<QPointF> arriving(size_t at) const {
        // The first place has no stretch before it and the last has none after it; both answer
        // with no value.
        return at > 0 ? std::optional(places[at] - places[at - 1]) : std::nullopt;
    }
    std::optional<QPointF> leaving(size_t at) const {
        return at + 1 < places.size() ? std::optional(places[at + 1] - places[at]) : std::nullopt;
    }
};

// The route needs at least one point, and a point after each of the first `edges` edges;
// directionSteps() sees to both.
RouteLine lineOf(const DirectionsRoute& route, size_t edges) {
    RouteLine line;
    line.add(route.points.front());
    line.pointAt.push_back(0);
    for (size_t i = 0; i < edges; ++i) {
        const DirectionsEdge& edge = route.edges[i];
        const auto addBend = [&line](const QPoint& bend) { line.add(QPointF(bend)); };
        // Bends are stored from the first point to the second, so an edge walked backward takes
        // them from the last to the first.
        if (edge.backward)
            std::for_each(edge.bends.rbegin(), edge.bends.rend(), addBend);
        else
            std::for_each(edge.bends.begin(), edge.bends.end(), addBend);
        line.add(route.points[i + 1]);
        // Taken after adding, so a point dropped as a repeat still gets the index of the place it
        // shares.
        line.pointAt.push_back(line.places.size() - 1);
    }
    return line;
}

// Whether a turn between two roads without a name is small enough to keep them one step: their
// names cannot tell whether the road goes on.
bool keepsUnnamedRoad(Turn turn) {
    return turn == Turn::Straight || turn == Turn::SlightLeft || turn == Turn::SlightRight;
}

} // namespace

Turn turnBetween(QPointF arriving, QPointF leaving) {
    // A zero vector has no direction to measure an angle from.
    if (arriving.isNull() || leaving.isNull())
        return Turn::Straight;
    // North up: with y turned northwards, a positive angle turns counter-clockwise, to the left.
    const double ax = arriving.x(), ay = -arriving.y();
    const double bx = leaving.x(), by = -leaving.y();
    // The cross product gives the side and the dot product tells ahead from behind. Arriving east
    // (1, 0) and leaving south (0, 1) on the canvas gives atan2(-1, 0), which is -90°, a right
    // turn.
    const double angle = degrees(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
    const double size = std::abs(angle);
    const bool left = angle > 0;
    if (size < 20)
        return Turn::Straight;
    if (size < 45)
        return left ? Turn::SlightLeft : Turn::SlightRight;
    if (size < 135)
        return left ? Turn::Left : Turn::Right;
    if (size < 170)
        return left ? Turn::SharpLeft : Turn::SharpRight;
    return Turn::UTurn;
}

QString turnText(Turn turn) {
    switch (turn) {
    case Turn::Straight:
        return QStringLiteral("直行");
    case Turn::SlightLeft:
        return QStringLiteral("稍向左");
    case Turn::Left:
        return QStringLiteral("左转");
    case Turn::SharpLeft:
        return QStringLiteral("向左急转");
    case Turn::SlightRight:
        return QStringLiteral("稍向右");
    case Turn::Right:
        return QStringLiteral("右转");
    case Turn::SharpRight:
        return QStringLiteral("向右急转");
    case Turn::UTurn:
        break;
    }
    return QStringLiteral("掉头");
}

QString headingText(QPointF direction) {
    // Counter-clockwise from east, with y turned northwards; each direction spans 45°.
    static const char* const names[] = {"东", "东北", "北", "西北", "西", "西南", "南", "东南"};
    const double angle = degrees(std::atan2(-direction.y(), direction.x()));
    // The remainder can be negative, so 8 is added before the second one. South (0, 1) has the
    // angle -90°, rounds to -2 and becomes 6, the index of "南".
    const int sector = (int(std::lround(angle / 45.0)) % 8 + 8) % 8;
    return QString::fromUtf8(names[sector]);
}

QString distanceText(double metres) {
    // Rounding comes before the choice of unit: 999.6 becomes 1000 and reads "1.0 千米", not "1000
    // 米".
    const double whole = std::round(metres);
    if (whole < 1000)
        return QStringLiteral("%1 米").arg(qint64(std::max(whole, 0.0)));
    // Rounded to tenths before the test as well: 9960 gives 10.0 and so reads "10 千米", while 9940
    // reads "9.9 千米".
    const double tenths = std::round(metres / 100.0) / 10.0;
    if (tenths < 10)
        return QStringLiteral("%1 千米").arg(tenths, 0, 'f', 1);
    return QStringLiteral("%1 千米").arg(qint64(std::round(metres / 1000.0)));
}

std::vector<DirectionStep> directionSteps(const DirectionsRoute& route) {
    std::vector<DirectionStep> steps;
    if (route.points.size() < 2)
        return steps;
    const size_t edges = std::min(route.edges.size(), route.points.size() - 1);
    const RouteLine line = lineOf(route, edges);
    // A factor of zero or less counts as 1, which also keeps the division below defined.
    const double factor = route.factor > 0 ? route.factor : 1;
    for (size_t i = 0; i < edges; ++i) {
        const DirectionsEdge& edge = route.edges[i];
        const QString trimmed = edge.street.trimmed();
        const QString street = trimmed.isEmpty() ? NoName : trimmed;
        const double metres = double(edge.length) / factor;
        const size_t at = line.pointAt[i];
        // Nothing is arrived on yet, so the first step gets a heading in place of a turn.
        if (i == 0) {
            const std::optional<QPointF> leaving = line.leaving(at);
            steps.push_back(
                {street, Turn::Straight, leaving ? headingText(*leaving) : QString(), metres});
            continue;
        }
        const std::optional<QPointF> arriving = line.arriving(at);
        const std::optional<QPointF> leaving = line.leaving(at);
        const Turn turn = arriving && leaving ? turnBetween(*arriving, *leaving) : Turn::Straight;
        DirectionStep& current = steps.back();
        // A named street goes on through any turn but a U-turn: two edges of one name meeting at
        // 90° make one step, two nameless ones make two.
        const bool sameStreet = current.street == street && turn != Turn::UTurn &&
                                (!trimmed.isEmpty() || keepsUnnamedRoad(turn));
        if (sameStreet)
            current.metres += metres;
        else
            steps.push_back({street, turn, QString(), metres});
    }
    return steps;
}

QStringList directionLines(const DirectionsRoute& route) {
    const std::vector<DirectionStep> steps = directionSteps(route);
    if (steps.empty())
        return {QStringLiteral("起点就是终点：%1").arg(route.from)};
    QStringList lines;
    const DirectionStep& first = steps.front();
    // The heading brings its own trailing space, so leaving it out leaves no gap before the
    // distance.
    const QString heading =
        first.heading.isEmpty() ? QString() : QStringLiteral("向") + first.heading + u' ';
    // All texts are passed in one call, so a "%1" inside a name is not taken for a place to fill.
    lines << QStringLiteral("从 %1 出发，沿 %2 %3%4")
                 .arg(route.from, first.street, heading, distanceText(first.metres));
    for (size_t i = 1; i < steps.size(); ++i) {
        const DirectionStep& step = steps[i];
        // Turned back on the same street: along it again; roads without a name are told apart.
        const bool again = step.street == steps[i - 1].street && step.street != NoName;
        const QString how = again ? QStringLiteral("%1，沿 %2 %3") : QStringLiteral("%1进入 %2 %3");
        lines << how.arg(turnText(step.turn), step.street, distanceText(step.metres));
    }
    lines << QStringLiteral("到达 %1").arg(route.to);
    return lines;
}
