#include "graphbuilder.h"

#include "forcelayout.h"
#include "importerror.h"
#include "lengthcalc.h"

#include <climits>
#include <cmath>

namespace {

quint64 pairKey(int a, int b) {
    return (quint64(quint32(a)) << 32) | quint32(b);
}

// An edge without a length counts as longer than any with one.
bool shorter(const QVariant& candidate, const QVariant& kept) {
    if (candidate.isNull())
        return false;
    return kept.isNull() || candidate.toInt() < kept.toInt();
}

int pixel(double value, const QString& fileName, const QString& where) {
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
    if (placed) {
        ++m_placed;
    } else if (!m_anyUnplaced) {
        m_anyUnplaced = true;
        m_firstUnplacedWhere = where;
    }
    return pointCount() - 1;
}

void GraphBuilder::addEdge(int a, int b, const QVariant& length, const QVariant& lengthCal,
                           const QString& memo, const QString& where) {
    if (a < 0 || b < 0 || a >= pointCount() || b >= pointCount())
        throw ImportError(m_fileName, where, QStringLiteral("边的质点不存在。"));
    if (a == b) {
        ++m_graph.selfLoops;
        return;
    }
    if (a > b)
        std::swap(a, b);
    auto& edges = m_graph.rows.edges;
    const auto found = m_edgeOf.constFind(pairKey(a, b));
    if (found != m_edgeOf.constEnd()) {
        ++m_graph.duplicatePairs;
        EdgeRow& kept = edges[static_cast<size_t>(*found)];
        if (shorter(length, kept.length)) {
            kept.length = length;
            kept.lengthCal = lengthCal;
            kept.memo = memo;
        }
        return;
    }
    m_edgeOf.insert(pairKey(a, b), static_cast<int>(edges.size()));
    edges.push_back({a, b, length, lengthCal, memo});
}

ImportedGraph GraphBuilder::finish(const ImportProgress& progress) {
    auto& points = m_graph.rows.points;
    if (points.empty())
        throw ImportError(m_fileName, QString(), QStringLiteral("文件中没有质点。"));
    m_edgeOf = {}; // no longer needed; its memory serves the store
    if (m_placed == 0) {
        std::vector<std::pair<int, int>> pairs;
        pairs.reserve(m_graph.rows.edges.size());
        for (const EdgeRow& edge : m_graph.rows.edges)
            pairs.emplace_back(edge.first, edge.second);
        LayoutProgress rounds;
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
    }
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i].name.isEmpty())
            points[i].name = pointCode(static_cast<int>(i) + 1);
    for (EdgeRow& edge : m_graph.rows.edges) {
        if (!edge.lengthCal.isNull())
            continue;
        const PointRow& a = points[static_cast<size_t>(edge.first)];
        const PointRow& b = points[static_cast<size_t>(edge.second)];
        edge.lengthCal = truncatedDistance(a.x, a.y, b.x, b.y);
    }
    return std::move(m_graph);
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
    return static_cast<int>(std::round(value));
}

std::optional<double> parseCoordinate(const QString& text, const QString& fileName,
                                      const QString& where) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw ImportError(fileName, where, QStringLiteral("坐标“%1”不是数字。").arg(trimmed));
    return value;
}
