/*
 * Collects the points and edges of a file one at a time, then turns them into a finished graph
 * with stored lengths and pixel positions. addPoint and addEdge fill arrays matched by index, so
 * whatever drops or moves an edge must treat edges, file lengths and bends alike. finish settles
 * directed pairs, stores the lengths, places the points in one of several ways, rounds the bends
 * and fills in missing lengthCal values from the final pixels. The file factor must be set before
 * edges are added, since addEdge divides by it at once. The free functions after the class parse
 * text and choose or reapply a length factor.
 */
#include "graphbuilder.h"

#include "forcelayout.h"
#include "importerror.h"
#include "lengthcalc.h"
#include "placement.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Packs two point indexes into one hash key: (1, 2) gives 0x0000000100000002. Callers pass the
// smaller index first, so both directions of a pair share a key.
quint64 pairKey(int a, int b) {
    return (quint64(quint32(a)) << 32) | quint32(b);
}

// An edge without a length (NaN) counts as longer than any with one.
bool shorter(double candidate, double kept) {
    if (std::isnan(candidate))
        return false;
    return std::isnan(kept) || candidate < kept;
}

// Null stays null rather than turning into 0, because finish takes a null lengthCal as the sign to
// compute one from the points.
QVariant rounded(const QVariant& value) {
    return value.isNull() ? QVariant() : QVariant(static_cast<int>(std::round(value.toDouble())));
}

// Whether `length` times `factor` lands within 0.5 % of a whole number (exactly on it for 0).
bool closeEnough(double length, double factor) {
    // The tolerance is relative to the scaled value: 2.5 at factor 1 misses a whole number by 0.5
    // where 0.0125 is allowed, while at factor 10 it is exactly 25.
    const double scaled = length * factor;
    return std::abs(std::round(scaled) - scaled) <= 0.005 * scaled;
}

int pixel(double value, const QString& fileName, const QString& where) {
    // The range check has to come before the cast, since converting a double outside the range of
    // int is undefined behaviour. Infinity and NaN are refused by the same test.
    const double rounded = std::round(value);
    if (!std::isfinite(rounded) || rounded < INT_MIN || rounded > INT_MAX)
        throw ImportError(fileName, where,
                          QStringLiteral("坐标 %1 超出了整数像素的范围。").arg(value));
    return static_cast<int>(rounded);
}

} // namespace

GraphBuilder::GraphBuilder(QString fileName) : m_fileName(std::move(fileName)) {}

int GraphBuilder::addPoint(PointRow point, std::optional<double> x, std::optional<double> y,
                           const QString& where) {
    const bool placed = x.has_value() && y.has_value();
    if (x.has_value() != y.has_value())
        throw ImportError(m_fileName, where,
                          QStringLiteral("只有一个坐标，缺少 %1 坐标。")
                              .arg(x ? QStringLiteral("y") : QStringLiteral("x")));
    if (placed) {
        point.x = pixel(*x, m_fileName, where);
        point.y = pixel(*y, m_fileName, where);
    }
    m_graph.rows.points.push_back(std::move(point));
    // A point without coordinates gets a (0, 0) filler, which keeps m_places in step with the
    // points. The unrounded values are kept because scaling and projecting start from them.
    m_places.emplace_back(placed ? QPointF(*x, *y) : QPointF());
    if (placed) {
        ++m_placed;
    } else if (!m_anyUnplaced) {
        m_anyUnplaced = true;
        m_firstUnplacedWhere = where;
    }
    return pointCount() - 1;
}

void GraphBuilder::addEdge(int a, int b, const QVariant& length, const QVariant& lengthCal,
                           const QString& memo, const QString& where, bool directed,
                           std::vector<QPointF> bends) {
    if (a < 0 || b < 0 || a >= pointCount() || b >= pointCount())
        throw ImportError(m_fileName, where, QStringLiteral("边的质点不存在。"));
    if (a == b) {
        ++m_graph.selfLoops;
        return;
    }
    // Taken before the swap, since it picks the slot of a directed edge. A two-way edge given as
    // 5, 2 is stored as 2, 5, and its bends are reversed so that they still lead from first to
    // second.
    const bool forward = a < b;
    if (!directed && !forward) {
        std::swap(a, b);
        std::ranges::reverse(bends);
    }
    const double fileLength = length.isNull() ? std::nan("") : length.toDouble() / m_fileFactor;
    auto& edges = m_graph.rows.edges;
    auto& lengths = m_graph.fileLengths;
    PairEdges& pair = m_edgeOf[pairKey(std::min(a, b), std::max(a, b))];
    int& slot = !directed ? pair.twoWay : forward ? pair.forward : pair.backward;
    if (slot >= 0) {
        ++m_graph.duplicatePairs;
        const auto at = static_cast<size_t>(slot);
        // Edges sharing a slot run the same way, so the endpoints stay. The rest is replaced
        // together to describe one edge: lengths 5 then 3 leave the second edge's data at the
        // first one's index. On a tie the earlier edge stays.
        if (shorter(fileLength, lengths[at])) {
            lengths[at] = fileLength;
            edges[at].lengthCal = rounded(lengthCal);
            edges[at].memo = memo;
            m_bends[at] = std::move(bends);
        }
        return;
    }
    slot = static_cast<int>(edges.size());
    edges.push_back({a, b, QVariant(), rounded(lengthCal), memo, {}, directed});
    lengths.push_back(fileLength);
    m_bends.push_back(std::move(bends));
    m_anyDirected = m_anyDirected || directed;
}

void GraphBuilder::reverseEdge(size_t at) {
    EdgeRow& edge = m_graph.rows.edges[at];
    std::swap(edge.first, edge.second);
    std::ranges::reverse(m_bends[at]);
}

// Losers are only marked until the loop is over, so the indexes held in m_edgeOf stay valid during
// it. The order of the hash does not matter: a pair touches its own edges, and the counters are
// sums.
void GraphBuilder::settlePairs() {
    auto& edges = m_graph.rows.edges;
    auto& lengths = m_graph.fileLengths;
    std::vector<bool> dropped(edges.size(), false);
    bool anyDropped = false;
    const auto drop = [&](int at, bool duplicate) {
        dropped[static_cast<size_t>(at)] = true;
        anyDropped = true;
        if (duplicate)
            ++m_graph.duplicatePairs;
    };
    // Of a two-way and a one-way edge serving a direction, the shorter; the two-way one on a tie.
    const auto best = [&lengths](int twoWay, int oneWay) {
        if (twoWay < 0 || oneWay < 0)
            return std::max(twoWay, oneWay);
        return shorter(lengths[static_cast<size_t>(oneWay)], lengths[static_cast<size_t>(twoWay)])
                   ? oneWay
                   : twoWay;
    };
    for (const PairEdges& pair : std::as_const(m_edgeOf)) {
        // `along` serves the way from the smaller index to the larger, `against` the way back. A
        // two-way edge can win both, one or neither.
        const int along = best(pair.twoWay, pair.forward);
        const int against = best(pair.twoWay, pair.backward);
        if (along < 0 || against < 0 || along == against) {
            // One one-way edge, or a two-way edge that serves both directions best.
            for (const int at : {pair.forward, pair.backward})
                if (at >= 0 && at != along && at != against)
                    drop(at, true);
            continue;
        }
        const double lengthAlong = lengths[static_cast<size_t>(along)];
        const double lengthAgainst = lengths[static_cast<size_t>(against)];
        if (lengthAlong == lengthAgainst ||
            (std::isnan(lengthAlong) && std::isnan(lengthAgainst))) {
            // Both one-way (a two-way edge as short would serve both): one two-way edge, the one
            // given first, stored with its smaller point first.
            const int kept = std::min(along, against);
            // The other one-way edge is merged, not repeated, so it is not counted as a duplicate;
            // a two-way edge still present was longer than both and is counted. If 1→0 and then
            // 0→1 have length 7, the first stays and is turned to run from 0 to 1.
            drop(std::max(along, against), false);
            if (pair.twoWay >= 0)
                drop(pair.twoWay, true);
            edges[static_cast<size_t>(kept)].oneway = false;
            if (kept == against)
                reverseEdge(static_cast<size_t>(kept));
            continue;
        }
        // Each direction its own one-way edge; a two-way edge kept for one becomes one-way.
        ++m_graph.differingTwoWayPairs;
        // A two-way edge of 10 beside a one-way 1→0 of 6 becomes 0→1 at 10. Beside a one-way 0→1
        // of 6 it serves the way back instead, and must be turned because it was stored smaller
        // index first.
        if (pair.twoWay == along) {
            edges[static_cast<size_t>(along)].oneway = true;
        } else if (pair.twoWay == against) {
            edges[static_cast<size_t>(against)].oneway = true;
            reverseEdge(static_cast<size_t>(against));
        }
        for (const int at : {pair.twoWay, pair.forward, pair.backward})
            if (at >= 0 && at != along && at != against)
                drop(at, true);
    }
    if (!anyDropped)
        return;
    // Closes the gaps in place and keeps the order of the survivors. From here on the indexes in
    // m_edgeOf no longer hold, so it must not be consulted again.
    size_t kept = 0;
    for (size_t at = 0; at < edges.size(); ++at) {
        if (dropped[at])
            continue;
        if (kept != at) {
            edges[kept] = std::move(edges[at]);
            lengths[kept] = lengths[at];
            m_bends[kept] = std::move(m_bends[at]);
        }
        ++kept;
    }
    edges.resize(kept);
    lengths.resize(kept);
    m_bends.resize(kept);
}

void GraphBuilder::fitSmallExtent() {
    constexpr double Width = 800;
    constexpr double Height = 550;
    constexpr double Margin = 20;
    // Needs at least one point, and coordinates for each of them; finish has checked both before
    // calling. Bends take no part in measuring the extent.
    double left = m_places[0].x(), right = left, top = m_places[0].y(), bottom = top;
    for (const QPointF& place : m_places) {
        left = std::min(left, place.x());
        right = std::max(right, place.x());
        top = std::min(top, place.y());
        bottom = std::max(bottom, place.y());
    }
    const double spanX = right - left;
    const double spanY = bottom - top;
    if (std::max(spanX, spanY) >= SmallCoordinateExtent || (spanX == 0 && spanY == 0))
        return;
    // The tighter direction sets the scale for both. A span of 10 by 5 gives min(760 / 10, 510 /
    // 5) = 76. A zero span yields HUGE_VAL, which leaves the choice to the other direction; both
    // being zero was ruled out above.
    const double scale = std::min(spanX > 0 ? (Width - 2 * Margin) / spanX : HUGE_VAL,
                                  spanY > 0 ? (Height - 2 * Margin) / spanY : HUGE_VAL);
    auto& points = m_graph.rows.points;
    for (size_t i = 0; i < points.size(); ++i) {
        // Starts from the unrounded places: 0.2 and 0.4 are both pixel 0 in `points`, yet lie
        // apart once scaled.
        points[i].x = static_cast<int>(std::lround(Margin + (m_places[i].x() - left) * scale));
        points[i].y = static_cast<int>(std::lround(Margin + (m_places[i].y() - top) * scale));
    }
    for (auto& bends : m_bends)
        for (QPointF& bend : bends)
            bend = QPointF(Margin + (bend.x() - left) * scale, Margin + (bend.y() - top) * scale);
    m_graph.coordinateScale = scale;
    m_graph.rows.placement = Placement::plane({left, top}, scale, {Margin, Margin}).text();
}

void GraphBuilder::projectDegrees() {
    auto& points = m_graph.rows.points;
    GeoProjection::Extent extent;
    const auto add = [&](QPointF place, const QString& where) {
        if (std::abs(place.x()) > 180 || std::abs(place.y()) > 90)
            throw ImportError(m_fileName, where,
                              QStringLiteral("经纬度 (%1, %2) 超出了范围（经度 -180 到 180，纬度 "
                                             "-90 到 90）。")
                                  .arg(place.x())
                                  .arg(place.y()));
        extent.add(place.x(), place.y());
    };
    for (size_t i = 0; i < points.size(); ++i)
        add(m_places[i], QStringLiteral("质点“%1”").arg(points[i].name));
    for (const auto& bends : m_bends)
        for (const QPointF& bend : bends)
            add(bend, QString());
    // A pixel a metre, or a power of ten more metres when the network is too wide for that.
    const GeoProjection projection(extent);
    double widest = 0;
    for (const QPointF& place : m_places) {
        const QPointF at = projection.toCanvas(place.x(), place.y());
        widest = std::max({widest, at.x(), at.y()});
    }
    // A network measuring 1,200,000 is still too wide at 10 (120,000 against 50,000) and stops at
    // 100, where it takes 12,000 pixels. The points alone decide this, not the bends.
    double metresPerPixel = 1;
    while (widest / metresPerPixel > DegreesExtent)
        metresPerPixel *= 10;
    const Placement placement = Placement::lonLat(projection, 1 / metresPerPixel);
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF at = placement.toCanvas(m_places[i]);
        points[i].x = pixel(at.x(), m_fileName, QString());
        points[i].y = pixel(at.y(), m_fileName, QString());
    }
    for (auto& bends : m_bends)
        for (QPointF& bend : bends)
            bend = placement.toCanvas(bend);
    m_graph.rows.placement = placement.text();
    m_graph.degrees = true;
    m_graph.metresPerPixel = metresPerPixel;
}

ImportedGraph GraphBuilder::finish(const ImportProgress& progress) {
    auto& points = m_graph.rows.points;
    if (points.empty())
        throw ImportError(m_fileName, QString(), QStringLiteral("文件中没有质点。"));
    // Without directed edges a pair has just its two-way slot, which addEdge has already reduced
    // to the shortest edge, so nothing is left to settle.
    if (m_anyDirected)
        settlePairs();
    m_edgeOf = {}; // no longer needed; its memory serves the store
    m_graph.oneWayEdges = static_cast<int>(
        std::ranges::count_if(m_graph.rows.edges, [](const EdgeRow& edge) { return edge.oneway; }));
    // Comes after settling, which compares the file lengths and may shorten the arrays, and before
    // the layout, so that a length too large is reported without waiting for the layout.
    applyLengthFactor(m_graph, m_storedFactor > 0 ? m_storedFactor : m_fileFactor, m_fileName);
    if (m_placed == 0) {
        std::vector<std::pair<int, int>> pairs;
        pairs.reserve(m_graph.rows.edges.size());
        for (const EdgeRow& edge : m_graph.rows.edges)
            pairs.emplace_back(edge.first, edge.second);
        CountedProgress rounds;
        if (progress)
            rounds = [&progress](qint64 done, qint64 total) {
                return progress(ImportStage::Layout, done, total);
            };
        const auto layout = forceDirectedLayout(pointCount(), pairs, rounds);
        if (!layout)
            throw ImportCancelled();
        for (size_t i = 0; i < points.size(); ++i) {
            points[i].x = (*layout)[i].x();
            points[i].y = (*layout)[i].y();
        }
    } else if (m_anyUnplaced) {
        throw ImportError(m_fileName, m_firstUnplacedWhere,
                          QStringLiteral("质点没有坐标（其他质点有坐标）。"));
    } else if (m_degrees) {
        projectDegrees();
    } else if (m_fitSmallExtent) {
        fitSmallExtent();
    }
    m_places = {};
    auto& edges = m_graph.rows.edges;
    for (size_t i = 0; i < edges.size(); ++i) {
        if (m_placed == 0)
            break; // a laid-out graph has no bends to follow
        edges[i].bends.reserve(m_bends[i].size());
        for (const QPointF& bend : m_bends[i])
            edges[i].bends.emplace_back(pixel(bend.x(), m_fileName, QString()),
                                        pixel(bend.y(), m_fileName, QString()));
    }
    m_bends = {};
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].name.isEmpty())
            points[i].name = pointCode(static_cast<int>(i) + 1);
    // Measured between final pixel positions, so it has to follow every step that moves a point. A
    // lengthCal that came with the edge is kept.
    for (EdgeRow& edge : m_graph.rows.edges) {
        if (!edge.lengthCal.isNull())
            continue;
        const PointRow& a = points[static_cast<size_t>(edge.first)];
        const PointRow& b = points[static_cast<size_t>(edge.second)];
        edge.lengthCal = truncatedDistance(a.x, a.y, b.x, b.y);
    }
    // A member is not moved implicitly on return. The move saves copying the graph but leaves the
    // builder spent, so finish can be called once.
    return std::move(m_graph);
}

bool hasFractionalLengths(const ImportedGraph& graph) {
    return graph.writtenLengthFactor > 1 ||
           std::ranges::any_of(graph.fileLengths, [](double length) {
               return !std::isnan(length) && length != std::floor(length);
           });
}

QList<int> lengthFactors() {
    QList<int> factors;
    for (int factor = 1; factor <= 1'000'000'000; factor *= 10)
        factors << factor;
    return factors;
}

int suggestedLengthFactor(const ImportedGraph& graph) {
    double longest = 0;
    for (const double length : graph.fileLengths)
        if (!std::isnan(length))
            longest = std::max(longest, length);
    if (graph.writtenLengthFactor > 1 && std::round(longest * graph.writtenLengthFactor) <= INT_MAX)
        return graph.writtenLengthFactor;
    int fitting = 1;
    // Lengths 0.5 and 1.25 fail at 1 and at 10 (12.5 is off by 0.5) and settle on 100. With
    // 30,000,000 and 0.001, factor 100 would exceed INT_MAX, so the loop ends and 10 is returned.
    // If no edge has a length, 1 passes at once.
    for (const int factor : lengthFactors()) {
        if (std::round(longest * factor) > INT_MAX)
            break;
        fitting = factor;
        if (std::ranges::all_of(graph.fileLengths, [factor](double length) {
                return std::isnan(length) || closeEnough(length, factor);
            }))
            return factor;
    }
    return fitting;
}

void applyLengthFactor(ImportedGraph& graph, int factor, const QString& fileName) {
    // The lengths are checked in a loop of their own, before the first write; merging it with the
    // loop below could leave a graph half converted.
    for (const double length : graph.fileLengths)
        if (!std::isnan(length) && std::round(length * factor) > INT_MAX)
            throw ImportError(fileName, QString(),
                              QStringLiteral("边长 %1 乘以 %2 后超出了整数范围（最大 %3），"
                                             "请选一个较小的倍数。")
                                  .arg(length)
                                  .arg(factor)
                                  .arg(INT_MAX));
    auto& edges = graph.rows.edges;
    for (size_t i = 0; i < edges.size(); ++i) {
        // Computed from the file length, not the stored one, so factors can be tried in turn
        // without rounding errors adding up: 12.5 is 125 at factor 10 and 13 at factor 1.
        const double length = graph.fileLengths[i];
        edges[i].length = std::isnan(length)
                              ? QVariant()
                              : QVariant(static_cast<int>(std::round(length * factor)));
    }
    graph.rows.lengthFactor = factor;
}

void reportReading(const ImportProgress& progress, qint64 done, qint64 total) {
    if (progress && !progress(ImportStage::Reading, done, total))
        throw ImportCancelled();
}

QVariant parseLength(const QString& text, const QString& fileName, const QString& where) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ImportError(fileName, where, QStringLiteral("边长“%1”不是数字。").arg(trimmed));
    if (value < 0)
        throw ImportError(fileName, where, QStringLiteral("边长 %1 是负数。").arg(trimmed));
    if (std::round(value) > INT_MAX)
        throw ImportError(fileName, where, QStringLiteral("边长 %1 太大。").arg(trimmed));
    return value;
}

std::optional<double> parseCoordinate(const QString& text, const QString& fileName,
                                      const QString& where) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    // Negative values pass and no range is checked here; addPoint refuses what does not fit a
    // pixel.
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ImportError(fileName, where, QStringLiteral("坐标“%1”不是数字。").arg(trimmed));
    return value;
}
