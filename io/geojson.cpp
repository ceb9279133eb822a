#include "geojson.h"

#include "geoprojection.h"
#include "importerror.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <numbers>

namespace {

constexpr double Quantum = 1e7; // positions closer than 1e-7 degrees are one

struct Vertex {
    double lon = 0;
    double lat = 0;
};

struct Road {
    std::vector<int> vertices;
    QString name;
    QString where;
};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Great-circle distance in metres.
double metres(const Vertex& a, const Vertex& b) {
    const double dLat = radians(b.lat - a.lat);
    const double dLon = radians(b.lon - a.lon);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(a.lat)) * std::cos(radians(b.lat)) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    return 2 * MeanEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

class Reader {
public:
    Reader(const QByteArray& content, const QString& fileName, const ImportProgress& progress)
        : m_fileName(fileName), m_progress(progress) {
        if (content.trimmed().isEmpty())
            throw ImportError(fileName, QString(), QStringLiteral("文件是空的。"));
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(content, &error);
        if (error.error != QJsonParseError::NoError) {
            const int line = static_cast<int>(content.left(error.offset).count('\n')) + 1;
            throw ImportError(fileName, QStringLiteral("第 %1 行").arg(line),
                              QStringLiteral("不是有效的 GeoJSON（JSON 格式错误：%1）。")
                                  .arg(error.errorString()));
        }
        if (!document.isObject() || !document.object().contains(QLatin1String("type")))
            throw ImportError(fileName, QString(),
                              QStringLiteral("不是 GeoJSON 文件：顶层不是带“type”的对象。"));
        readObject(document.object(), QStringLiteral("顶层对象"), QString());
        if (m_roads.empty())
            throw ImportError(fileName, QString(),
                              QStringLiteral("文件中没有道路（LineString 或 MultiLineString）。"));
    }

    ImportedGraph build() {
        markJunctions();
        std::vector<int> pointOf(m_vertices.size(), -1);
        std::vector<int> junctionOrder;
        for (const Road& road : m_roads)
            for (int v : road.vertices)
                if (m_junction[static_cast<size_t>(v)] && pointOf[static_cast<size_t>(v)] < 0) {
                    pointOf[static_cast<size_t>(v)] = static_cast<int>(junctionOrder.size());
                    junctionOrder.push_back(v);
                }

        // One pixel a metre about the middle latitude; the north-west corner at the origin.
        double west = 180, south = 90, north = -90;
        for (int v : junctionOrder) {
            const Vertex& p = m_vertices[static_cast<size_t>(v)];
            west = std::min(west, p.lon);
            south = std::min(south, p.lat);
            north = std::max(north, p.lat);
        }
        const GeoProjection projection(west, south, north);
        GraphBuilder builder(m_fileName);
        for (int v : junctionOrder) {
            const Vertex& p = m_vertices[static_cast<size_t>(v)];
            const QPointF place = projection.toCanvas(p.lon, p.lat);
            builder.addPoint(PointRow{}, place.x(), place.y(),
                             QStringLiteral("坐标 [%1, %2]").arg(p.lon).arg(p.lat));
        }
        for (const Road& road : m_roads) {
            size_t from = 0;
            double length = 0;
            for (size_t i = 1; i < road.vertices.size(); ++i) {
                const auto a = static_cast<size_t>(road.vertices[i - 1]);
                const auto b = static_cast<size_t>(road.vertices[i]);
                length += metres(m_vertices[a], m_vertices[b]);
                if (!m_junction[b])
                    continue;
                builder.addEdge(pointOf[static_cast<size_t>(road.vertices[from])], pointOf[b],
                                static_cast<int>(std::lround(length)), QVariant(), road.name,
                                road.where);
                from = i;
                length = 0;
            }
        }
        return builder.finish(m_progress);
    }

private:
    [[noreturn]] void fail(const QString& where, const QString& cause) const {
        throw ImportError(m_fileName, where, cause);
    }

    void readObject(const QJsonObject& object, const QString& where, const QString& name) {
        const QString type = object.value(QLatin1String("type")).toString();
        if (type == QLatin1String("FeatureCollection")) {
            const QJsonValue features = object.value(QLatin1String("features"));
            if (!features.isArray())
                fail(where, QStringLiteral("FeatureCollection 没有“features”数组。"));
            const QJsonArray array = features.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                if (i % 1024 == 0)
                    reportReading(m_progress, i, array.size());
                const QString here =
                    QStringLiteral("第 %1 个要素（features[%2]）").arg(i + 1).arg(i);
                if (!array.at(i).isObject())
                    fail(here, QStringLiteral("要素不是对象。"));
                readObject(array.at(i).toObject(), here, QString());
            }
        } else if (type == QLatin1String("Feature")) {
            const QJsonObject properties = object.value(QLatin1String("properties")).toObject();
            const QJsonValue geometry = object.value(QLatin1String("geometry"));
            if (geometry.isObject())
                readObject(geometry.toObject(), where,
                           properties.value(QLatin1String("name")).toString());
        } else if (type == QLatin1String("GeometryCollection")) {
            const QJsonArray geometries = object.value(QLatin1String("geometries")).toArray();
            for (const QJsonValue& geometry : geometries)
                readObject(geometry.toObject(), where, name);
        } else if (type == QLatin1String("LineString")) {
            addRoad(object.value(QLatin1String("coordinates")), where, name);
        } else if (type == QLatin1String("MultiLineString")) {
            const QJsonValue lines = object.value(QLatin1String("coordinates"));
            if (!lines.isArray())
                fail(where, QStringLiteral("MultiLineString 的“coordinates”不是数组。"));
            for (const QJsonValue& line : lines.toArray())
                addRoad(line, where, name);
        } else if (where == QLatin1String("顶层对象") && type != QLatin1String("Point") &&
                   type != QLatin1String("MultiPoint") && type != QLatin1String("Polygon") &&
                   type != QLatin1String("MultiPolygon")) {
            fail(where, QStringLiteral("不是 GeoJSON 文件：未知的类型“%1”。").arg(type));
        }
    }

    void addRoad(const QJsonValue& coordinates, const QString& where, const QString& name) {
        if (!coordinates.isArray())
            fail(where, QStringLiteral("LineString 的“coordinates”不是数组。"));
        Road road{{}, name, where};
        for (const QJsonValue& position : coordinates.toArray()) {
            const QJsonArray pair = position.toArray();
            if (pair.size() < 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
                fail(where, QStringLiteral("坐标不是 [经度, 纬度] 两个数。"));
            const double lon = pair.at(0).toDouble();
            const double lat = pair.at(1).toDouble();
            if (std::abs(lon) > 180 || std::abs(lat) > 90)
                fail(where, QStringLiteral("坐标 [%1, %2] 不是经纬度。").arg(lon).arg(lat));
            const int v = vertexAt(lon, lat);
            if (road.vertices.empty() || road.vertices.back() != v)
                road.vertices.push_back(v);
        }
        if (road.vertices.size() >= 2)
            m_roads.push_back(std::move(road));
    }

    int vertexAt(double lon, double lat) {
        const QPair<qint64, qint64> key(std::llround(lon * Quantum), std::llround(lat * Quantum));
        const auto found = m_vertexOf.constFind(key);
        if (found != m_vertexOf.constEnd())
            return *found;
        const int v = static_cast<int>(m_vertices.size());
        m_vertices.push_back({lon, lat});
        m_vertexOf.insert(key, v);
        return v;
    }

    // Ends of roads and vertices that roads share (or one road passes twice) are junctions; a
    // stretch from a junction back to itself gets further junctions on its way round.
    void markJunctions() {
        std::vector<int> uses(m_vertices.size(), 0);
        for (const Road& road : m_roads)
            for (int v : road.vertices)
                ++uses[static_cast<size_t>(v)];
        m_junction.assign(m_vertices.size(), false);
        for (size_t v = 0; v < uses.size(); ++v)
            m_junction[v] = uses[v] > 1;
        for (const Road& road : m_roads) {
            m_junction[static_cast<size_t>(road.vertices.front())] = true;
            m_junction[static_cast<size_t>(road.vertices.back())] = true;
        }
        for (const Road& road : m_roads) {
            size_t from = 0;
            for (size_t i = 1; i < road.vertices.size(); ++i) {
                if (!m_junction[static_cast<size_t>(road.vertices[i])])
                    continue;
                const size_t span = i - from;
                if (road.vertices[i] == road.vertices[from] && span >= 2) {
                    // Cut in three where it can be, so that no two stretches join the same pair.
                    if (span >= 3) {
                        m_junction[static_cast<size_t>(road.vertices[from + span / 3])] = true;
                        m_junction[static_cast<size_t>(road.vertices[from + 2 * span / 3])] = true;
                    } else {
                        m_junction[static_cast<size_t>(road.vertices[from + 1])] = true;
                    }
                }
                from = i;
            }
        }
    }

    QString m_fileName;
    const ImportProgress& m_progress;
    std::vector<Vertex> m_vertices;
    QHash<QPair<qint64, qint64>, int> m_vertexOf;
    std::vector<Road> m_roads;
    std::vector<bool> m_junction;
};

} // namespace

ImportedGraph readGeoJson(const QByteArray& content, const QString& fileName,
                          const ImportProgress& progress) {
    Reader reader(content, fileName, progress);
    return reader.build();
}

ImportedGraph readGeoJson(const QString& fileName, const ImportProgress& progress) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw ImportError(fileName, QString(),
                          QStringLiteral("无法打开：%1").arg(file.errorString()));
    // Read in pieces, each reported, so that the program stays painted while a large file loads.
    constexpr qint64 Piece = 4 << 20;
    const qint64 total = file.size();
    QByteArray content;
    content.reserve(total);
    while (!file.atEnd()) {
        reportReading(progress, content.size(), total);
        const QByteArray piece = file.read(Piece);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            throw ImportError(fileName, QString(),
                              QStringLiteral("无法读取：%1").arg(file.errorString()));
        if (piece.isEmpty())
            break;
        content += piece;
    }
    return readGeoJson(content, fileName, progress);
}
