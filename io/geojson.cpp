/*
 * Turns GeoJSON bytes into a graph of points and edges, and writes a project back as one document
 * of lines and one of points. Reading by file name loads the bytes and passes them on to the
 * overload that chooses between two readers. Reader gathers vertices and roads while it is
 * constructed, and only its build() decides which vertices become points. ProjectReader instead
 * fills its GraphBuilder straight from the features, so points must come before the lines that
 * name them by code. Both end in GraphBuilder::finish and then attach the placement, which
 * writeGeoJson later uses to turn pixels back into file coordinates.
 */
#include "geojson.h"

#include "geoprojection.h"
#include "importerror.h"
#include "placement.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <numbers>

namespace {

// Coordinates are multiplied by this and rounded to whole numbers to form the key in vertexAt:
// 12.34567891 and 12.3456789 both give 123456789. One step is about 1.1 cm of latitude.
constexpr double Quantum = 1e7; // positions closer than 1e-7 degrees are one

// Degrees as they stood in the file at the first position that fell on this vertex; later
// positions with the same key don't change them.
struct Vertex {
    double lon = 0;
    double lat = 0;
};

// A run of usable positions as indices into Reader::m_vertices. Once it is in m_roads it has at
// least two vertices and no vertex directly follows itself. `where` is kept for messages that
// arise only in build().
struct Road {
    std::vector<int> vertices;
    QString name;
    QString where;
};

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Our own export lays the canvas about the equator at longitude 0, a pixel a metre east and south:
// a fixed linear map, so that whole pixels come back exactly.
constexpr double DegreesPerPixel = 180 / (std::numbers::pi * MeanEarthRadius);
// The top-level member that tells our own export apart, and what it holds.
const QLatin1String OwnMember("lumbrel");

// GeoJSON puts longitude first and latitude grows northward while y grows downward, hence the
// minus. One degree is about 111195 pixels, so pixel (100, 50) becomes roughly [0.000899,
// -0.00045].
QJsonArray positionOf(QPoint pixel) {
    return {pixel.x() * DegreesPerPixel, -pixel.y() * DegreesPerPixel};
}

QPointF pixelOf(const QJsonArray& position) {
    return {position.at(0).toDouble() / DegreesPerPixel,
            -position.at(1).toDouble() / DegreesPerPixel};
}

// Great-circle distance in metres.
double metres(const Vertex& a, const Vertex& b) {
    // Haversine formula. The squared sines make a step across the antimeridian come out right
    // without wrapping: from 179.9 to -179.9 the half difference is -179.9 degrees, whose squared
    // sine equals that of 0.1 degrees, so the step measures 0.2 degrees, about 22.2 km on the
    // equator.
    const double dLat = radians(b.lat - a.lat);
    const double dLon = radians(b.lon - a.lon);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(radians(a.lat)) * std::cos(radians(b.lat)) * std::sin(dLon / 2) *
                         std::sin(dLon / 2);
    // For nearly opposite places rounding can lift the root slightly above 1, where asin would
    // return NaN; the minimum prevents that.
    return 2 * MeanEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

// Our own export: the points from its Point features, in order, the edges from its LineString
// features, joined by the points' codes, with their lengths, notes and bends as written; an edge
// marked `oneway` leads from its `from` to its `to` only.
//
// Since version 2 the points stand in a file of their own (`pointsDocument`), the lengths are the
// file's own (the factor beside them tells how they are stored), and a project on the earth is
// written in longitude and latitude where it lies; before, one file held both, its lengths were
// the stored ones and the canvas lay about longitude 0 on the equator.
class ProjectReader {
public:
    // Reads everything at once, and the order matters: the factor and the placement must be set
    // before the first feature, because place() consults m_placement for each position.
    ProjectReader(const QJsonObject& document, const QJsonObject& pointsDocument,
                  const QString& fileName)
        : m_fileName(fileName), m_builder(fileName) {
        const QJsonObject own = document.value(OwnMember).toObject();
        // An absent or non-numeric factor counts as 1, and zero or a negative one is raised to 1.
        const int factor = std::max(1, own.value(QLatin1String("lengthFactor")).toInt(1));
        if (own.value(QLatin1String("version")).toInt(1) >= 2) {
            m_builder.setStoredLengthFactor(factor);
            m_writtenFactor = factor;
            m_placement = Placement::fromText(own.value(QLatin1String("placement")).toString());
        } else {
            m_builder.setFileLengthFactor(factor);
        }
        // Points first, since a LineString is joined through codes that m_indexOf must already
        // hold. For a version 1 file `pointsDocument` is empty and adds nothing; there the points
        // have to precede the lines within the one document.
        for (const QJsonObject* part : {&pointsDocument, &document}) {
            const QJsonArray features = part->value(QLatin1String("features")).toArray();
            for (qsizetype i = 0; i < features.size(); ++i)
                readFeature(features.at(i).toObject(),
                            QStringLiteral("第 %1 个要素（features[%2]）").arg(i + 1).arg(i));
        }
    }

    // The placement goes into the rows after finish() has made them. For a version 1 file
    // m_placement is still the default one and m_writtenFactor is 1.
    ImportedGraph build(const ImportProgress& progress) {
        ImportedGraph graph = m_builder.finish(progress);
        graph.rows.placement = m_placement.text();
        graph.writtenLengthFactor = m_writtenFactor;
        return graph;
    }

private:
    [[noreturn]] void fail(const QString& where, const QString& cause) const {
        throw ImportError(m_fileName, where, cause);
    }

    // Turns a file position into canvas pixels, by the placement of the project when it lies on
    // the earth and by the fixed equator map otherwise. Further elements, such as a height, are
    // ignored; fewer than two numbers end the import.
    QPointF place(const QJsonValue& value, const QString& where) const {
        const QJsonArray position = value.toArray();
        if (position.size() < 2 || !position.at(0).isDouble() || !position.at(1).isDouble())
            fail(where, QStringLiteral("坐标不是 [经度, 纬度] 两个数。"));
        if (m_placement.onEarth())
            return m_placement.toCanvas({position.at(0).toDouble(), position.at(1).toDouble()});
        return pixelOf(position);
    }

    // An invalid QVariant stands for "no length". Null, which writeGeoJson writes for an unset
    // length, an absent property and a string all end up there rather than as 0.
    static QVariant number(const QJsonValue& value) {
        return value.isDouble() ? QVariant(value.toDouble()) : QVariant();
    }

    // Adds one feature to the builder. A missing property reads as an empty text or false, and a
    // feature with any geometry other than Point and LineString, or with none, is passed over.
    void readFeature(const QJsonObject& feature, const QString& where) {
        const QJsonObject properties = feature.value(QLatin1String("properties")).toObject();
        const QJsonObject geometry = feature.value(QLatin1String("geometry")).toObject();
        const QString type = geometry.value(QLatin1String("type")).toString();
        const QJsonValue coordinates = geometry.value(QLatin1String("coordinates"));
        const auto text = [&properties](const char* key) {
            return properties.value(QLatin1String(key)).toString();
        };
        if (type == QLatin1String("Point")) {
            const QPointF at = place(coordinates, where);
            PointRow point;
            point.name = text("name");
            point.memo = text("memo");
            point.isBegin = properties.value(QLatin1String("isbegin")).toBool();
            point.isEnd = properties.value(QLatin1String("isend")).toBool();
            // If a code occurs twice, both points are added but the later one takes over the code,
            // so lines read afterwards join that one.
            m_indexOf.insert(text("code"), m_builder.addPoint(point, at.x(), at.y(), where));
        } else if (type == QLatin1String("LineString")) {
            const QJsonArray positions = coordinates.toArray();
            // Index 0 is a real point, so -1 marks a code that no point has had so far.
            const int a = m_indexOf.value(text("from"), -1);
            const int b = m_indexOf.value(text("to"), -1);
            if (a < 0 || b < 0)
                fail(where, QStringLiteral("边的端点“%1”或“%2”不是文件中的质点。")
                                .arg(text("from"), text("to")));
            if (positions.size() < 2)
                fail(where, QStringLiteral("LineString 少于两个坐标。"));
            std::vector<QPointF> bends;
            // The first and last positions are the ends, whose places come from the points named
            // by `from` and `to`. Only those between are bends: a line of five positions gives k =
            // 1, 2, 3, and a line of two gives none.
            for (qsizetype k = 1; k + 1 < positions.size(); ++k)
                bends.push_back(place(positions.at(k), where));
            const QVariant length = number(properties.value(QLatin1String("length")));
            // An unset length passes this test, and so does 0.
            if (length.isValid() && length.toDouble() < 0)
                fail(where, QStringLiteral("边长 %1 是负数。").arg(length.toDouble()));
            m_builder.addEdge(a, b, length, number(properties.value(QLatin1String("lengthCal"))),
                              text("memo"), where,
                              properties.value(QLatin1String("oneway")).toBool(), std::move(bends));
        }
    }

    QString m_fileName;
    GraphBuilder m_builder;
    // The code of a point to the index that addPoint returned for it, filled by Point features and
    // looked up by LineString features.
    QHash<QString, int> m_indexOf;
    Placement m_placement;
    int m_writtenFactor = 1; // the factor beside the file's own lengths
};

// Reads any other GeoJSON as a road network. Constructing it parses and collects all roads, since
// a vertex can't be judged a junction until the last road is known; build() then makes the graph
// from what was collected.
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
        // This label is also a signal: readObject compares `where` with the same text to decide
        // whether an unknown type is refused, so both places must be changed together.
        readObject(document.object(), QStringLiteral("顶层对象"), QString());
        // Roads can be missing because none were there or because every one fell to positions out
        // of range; m_faults tells the two apart for the message.
        if (m_roads.empty())
            throw ImportError(
                fileName, QString(),
                m_faults.any()
                    ? QStringLiteral("文件中没有可用的道路（LineString 或 MultiLineString）：%1。")
                          .arg(roadFaultCause(m_faults))
                    : QStringLiteral("文件中没有道路（LineString 或 MultiLineString）。"));
    }

    // Junctions are marked first, then numbered, projected and added as points, and last come the
    // edges that refer to them. For roads A-B-C-D and E-C-F the points are A, C, D, E, F, and the
    // edges A-C with bend B, C-D, E-C and C-F.
    ImportedGraph build() {
        markJunctions();
        std::vector<int> pointOf(m_vertices.size(), -1);
        std::vector<int> junctionOrder;
        for (const Road& road : m_roads)
            for (int v : road.vertices)
                if (m_junction[static_cast<size_t>(v)] && pointOf[static_cast<size_t>(v)] < 0) {
                    // The number a junction gets here is used as its point index in addEdge, so
                    // the points below must be added in exactly the order of junctionOrder.
                    pointOf[static_cast<size_t>(v)] = static_cast<int>(junctionOrder.size());
                    junctionOrder.push_back(v);
                }

        // One pixel a metre about the middle latitude; the north-west corner at the origin, the
        // bends of the roads included.
        GeoProjection::Extent extent;
        for (const Vertex& p : m_vertices)
            extent.add(p.lon, p.lat);
        const GeoProjection projection(extent);
        const auto place = [&](size_t v) {
            return projection.toCanvas(m_vertices[v].lon, m_vertices[v].lat);
        };
        GraphBuilder builder(m_fileName);
        for (int v : junctionOrder) {
            const Vertex& p = m_vertices[static_cast<size_t>(v)];
            const QPointF at = place(static_cast<size_t>(v));
            builder.addPoint(PointRow{}, at.x(), at.y(),
                             QStringLiteral("坐标 [%1, %2]").arg(p.lon).arg(p.lat));
        }
        for (const Road& road : m_roads) {
            // `from` is the position in the road of the last junction passed. It can start at 0
            // because markJunctions makes both ends of each road junctions, which also ensures
            // that the last stretch is closed before the loop ends.
            size_t from = 0;
            double length = 0;
            for (size_t i = 1; i < road.vertices.size(); ++i) {
                const auto a = static_cast<size_t>(road.vertices[i - 1]);
                const auto b = static_cast<size_t>(road.vertices[i]);
                // Summed unrounded and rounded once per stretch: two steps of 10.4 m give 21, not
                // 10 + 10. A stretch shorter than half a metre gets length 0.
                length += metres(m_vertices[a], m_vertices[b]);
                if (!m_junction[b])
                    continue;
                std::vector<QPointF> bends;
                // Since i is greater than `from`, this can't wrap below zero; neighbouring
                // junctions give 0 bends.
                bends.reserve(i - from - 1);
                for (size_t k = from + 1; k < i; ++k)
                    bends.push_back(place(static_cast<size_t>(road.vertices[k])));
                // The measured length goes in as the entered one, the calculated one is left
                // unset, and the edge can be travelled both ways.
                builder.addEdge(pointOf[static_cast<size_t>(road.vertices[from])], pointOf[b],
                                static_cast<int>(std::lround(length)), QVariant(), road.name,
                                road.where, false, std::move(bends));
                from = i;
                length = 0;
            }
        }
        ImportedGraph graph = builder.finish(m_progress);
        graph.roadFaults = m_faults;
        // Made from the very projection that placed the points, so that pixels can be converted
        // back to the longitudes and latitudes of the file.
        graph.rows.placement = Placement::lonLat(projection).text();
        return graph;
    }

private:
    [[noreturn]] void fail(const QString& where, const QString& cause) const {
        throw ImportError(m_fileName, where, cause);
    }

    // Descends through collections and features to the line geometries. `where` names the
    // outermost object or the feature for messages, and `name` is the name of the enclosing
    // feature, empty for bare geometries.
    void readObject(const QJsonObject& object, const QString& where, const QString& name) {
        const QString type = object.value(QLatin1String("type")).toString();
        if (type == QLatin1String("FeatureCollection")) {
            const QJsonValue features = object.value(QLatin1String("features"));
            if (!features.isArray())
                fail(where, QStringLiteral("FeatureCollection 没有“features”数组。"));
            const QJsonArray array = features.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                // Reporting every 1024 features, the first included, keeps the cost of the
                // callback small against the reading.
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
            // A feature whose geometry is null carries no road and is skipped without an error.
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
            // Only the top-level label leads here; a lone Feature hands it on to its geometry, so
            // an unknown type there is refused too. Inside a FeatureCollection an unknown type is
            // skipped. A file with just a known geometry such as Polygon passes this point and is
            // then refused for having no roads.
            fail(where, QStringLiteral("不是 GeoJSON 文件：未知的类型“%1”。").arg(type));
        }
    }

    // Splits one coordinate array into runs of usable positions and stores each run as a road.
    // Malformed positions end the import, while those merely out of range are counted. With A, B,
    // X, C, D and X outside, A-B and C-D are kept and cutRoads grows by one.
    void addRoad(const QJsonValue& coordinates, const QString& where, const QString& name) {
        if (!coordinates.isArray())
            fail(where, QStringLiteral("LineString 的“coordinates”不是数组。"));
        // A position outside the range cuts the road: each run of usable ones is a road of its
        // own.
        Road road{{}, name, where};
        bool cut = false;
        bool keptAny = false;
        for (const QJsonValue& position : coordinates.toArray()) {
            const QJsonArray pair = position.toArray();
            if (pair.size() < 2 || !pair.at(0).isDouble() || !pair.at(1).isDouble())
                fail(where, QStringLiteral("坐标不是 [经度, 纬度] 两个数。"));
            const double lon = pair.at(0).toDouble();
            const double lat = pair.at(1).toDouble();
            if (std::abs(lon) > 180 || std::abs(lat) > 90) {
                // The count is tested before it grows, so the text is built only for the first
                // such position in the whole file.
                if (m_faults.outsidePositions++ == 0)
                    m_faults.firstOutside =
                        QStringLiteral("%1中的 [%2, %3]").arg(where).arg(lon).arg(lat);
                cut = true;
                // keep() must stand on the left of ||: once keptAny is true, the other order would
                // skip the call and the run would be neither stored nor emptied.
                keptAny = keep(road) || keptAny;
                continue;
            }
            const int v = vertexAt(lon, lat);
            // A repeated position would count as a second use of the vertex and make it a junction
            // in markJunctions, joined to itself by a stretch of no length.
            if (road.vertices.empty() || road.vertices.back() != v)
                road.vertices.push_back(v);
        }
        // The run after the last cut, or the whole road when there was none, is still pending
        // here.
        keptAny = keep(road) || keptAny;
        // Counted once per road, however many cuts it had: as cut if some run survived, as dropped
        // if none did. A road too short without any cut is left out uncounted.
        if (cut)
            ++(keptAny ? m_faults.cutRoads : m_faults.droppedRoads);
    }

    // Keeps `road` when it has a stretch, and empties it for the next run of positions. Whether
    // it was kept.
    bool keep(Road& road) {
        // A single vertex has no stretch. The requirement of two also lets markJunctions take
        // front() and back() unchecked.
        const bool kept = road.vertices.size() >= 2;
        if (kept)
            m_roads.push_back({std::move(road.vertices), road.name, road.where});
        // The vector may have been moved from, so it is assigned anew to be surely empty. The name
        // and the label were copied and stay for the next run.
        road.vertices = {};
        return kept;
    }

    // Gives equal positions one index, which is what lets roads meet. The index is the place in
    // m_vertices, so nothing may be removed from or reordered in that vector afterwards.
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
        // Counts passes, not roads: a closed ring lists its first vertex again at the end, so that
        // vertex reaches 2 by itself.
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
        // Looks for stretches that return to their own start, which would be an edge from a point
        // to itself. Vertices promoted here were used only once, so they belong to no other road,
        // and roads already examined need no second look.
        for (const Road& road : m_roads) {
            size_t from = 0;
            for (size_t i = 1; i < road.vertices.size(); ++i) {
                if (!m_junction[static_cast<size_t>(road.vertices[i])])
                    continue;
                const size_t span = i - from;
                if (road.vertices[i] == road.vertices[from] && span >= 2) {
                    // Cut in three where it can be, so that no two stretches join the same pair.
                    if (span >= 3) {
                        // For a ring 0-1-2-3-0 the span is 4, so the vertices at 4 / 3 = 1 and 8 /
                        // 3 = 2 become junctions, giving the stretches 0-1, 1-2 and 2-3-0. From a
                        // span of 3 upward the two are distinct and neither is an end.
                        m_junction[static_cast<size_t>(road.vertices[from + span / 3])] = true;
                        m_junction[static_cast<size_t>(road.vertices[from + 2 * span / 3])] = true;
                    } else {
                        // Out to a vertex and back, as in 0-1-0: the one vertex between is all
                        // there is to cut at, and both stretches join the same two points.
                        m_junction[static_cast<size_t>(road.vertices[from + 1])] = true;
                    }
                }
                from = i;
            }
        }
    }

    QString m_fileName;
    // Held by reference, so the caller's object must outlive the reader; build() still uses it.
    const ImportProgress& m_progress;
    std::vector<Vertex> m_vertices;
    QHash<QPair<qint64, qint64>, int> m_vertexOf;
    std::vector<Road> m_roads;
    // One flag per entry of m_vertices, empty until markJunctions has run.
    std::vector<bool> m_junction;
    RoadFaults m_faults;
};

} // namespace

// Searching the raw bytes first spares ordinary files a second parse. The word may also occur in
// some name or note, so a match counts only when it is a top-level member holding an object.
ImportedGraph readGeoJson(const QByteArray& content, const QString& fileName,
                          const ImportProgress& progress) {
    // Our own export is told by its member before the whole file is read as roads; without the
    // file of its points beside it, its lines are read as roads.
    if (content.contains(OwnMember.latin1())) {
        const QJsonDocument document = QJsonDocument::fromJson(content);
        if (document.isObject() && document.object().value(OwnMember).isObject()) {
            const QJsonObject own = document.object().value(OwnMember).toObject();
            if (own.value(QLatin1String("version")).toInt(1) < 2)
                return ProjectReader(document.object(), {}, fileName).build(progress);
            // Even when the content is passed in memory, the points are looked for on disk, beside
            // the path in `fileName`. If that file can't be opened or isn't a JSON object, control
            // falls through to Reader.
            QFile pointsFile(geoJsonPointsFileFor(fileName));
            if (pointsFile.open(QIODevice::ReadOnly)) {
                const QJsonDocument points = QJsonDocument::fromJson(pointsFile.readAll());
                if (points.isObject())
                    return ProjectReader(document.object(), points.object(), fileName)
                        .build(progress);
            }
        }
    }
    Reader reader(content, fileName, progress);
    return reader.build();
}

// Only the last suffix is split off: "a.b.json" becomes "a.b_points.json", and "roads" without a
// suffix becomes "roads_points.geojson".
QString geoJsonPointsFileFor(const QString& linesFile) {
    const QFileInfo info(linesFile);
    const QString suffix = info.suffix().isEmpty() ? QStringLiteral("geojson") : info.suffix();
    return info.dir().filePath(info.completeBaseName() + QStringLiteral("_points.") + suffix);
}

void writeGeoJson(const ProjectRows& rows, QIODevice& lines, QIODevice& points) {
    const Placement placement = Placement::fromText(rows.placement);
    // Both documents take their coordinates from here, so the ends of a line coincide with the
    // points they belong to.
    const auto position = [&placement](QPoint pixel) {
        if (!placement.onEarth())
            return positionOf(pixel);
        const QPointF at = placement.fileCoordinatesOf(pixel);
        return QJsonArray{at.x(), at.y()};
    };
    const auto feature = [](const QJsonObject& geometry, const QJsonObject& properties) {
        return QJsonObject{{QStringLiteral("type"), QStringLiteral("Feature")},
                           {QStringLiteral("geometry"), geometry},
                           {QStringLiteral("properties"), properties}};
    };
    const auto document = [](const QJsonObject& own, const QJsonArray& features) {
        return QJsonDocument(
                   QJsonObject{{QStringLiteral("type"), QStringLiteral("FeatureCollection")},
                               {OwnMember, own},
                               {QStringLiteral("features"), features}})
            .toJson(QJsonDocument::Compact);
    };
    QJsonArray pointFeatures;
    // Codes count from 1 while indices count from 0. The edges below derive the codes of their
    // ends in the same way, and an import finds the ends by these codes alone.
    for (size_t i = 0; i < rows.points.size(); ++i) {
        const PointRow& point = rows.points[i];
        pointFeatures.append(
            feature({{QStringLiteral("type"), QStringLiteral("Point")},
                     {QStringLiteral("coordinates"), position({point.x, point.y})}},
                    {{QStringLiteral("code"), pointCode(static_cast<int>(i) + 1)},
                     {QStringLiteral("name"), point.name},
                     {QStringLiteral("memo"), point.memo},
                     {QStringLiteral("isbegin"), point.isBegin},
                     {QStringLiteral("isend"), point.isEnd}}));
    }
    // Lengths in the file's own units: the stored ones divided by the factor.
    const int factor = std::max(1, rows.lengthFactor);
    // With factor 10 a stored 125 is written as 12.5. An unset length becomes null, which
    // ProjectReader::number reads back as unset.
    const auto fileLength = [factor](const QVariant& stored) {
        return stored.isNull() ? QJsonValue() : QJsonValue(stored.toDouble() / factor);
    };
    // Unlike the entered length, the calculated one is written as it is stored, without dividing
    // by the factor.
    const auto value = [](const QVariant& number) {
        return number.isNull() ? QJsonValue() : QJsonValue(number.toInt());
    };
    QJsonArray lineFeatures;
    for (const EdgeRow& edge : rows.edges) {
        const PointRow& a = rows.points.at(static_cast<size_t>(edge.first));
        const PointRow& b = rows.points.at(static_cast<size_t>(edge.second));
        // The ends are written along with the bends so that the line can be drawn without the
        // points; they run from `first` to `second`, the direction that `oneway` refers to.
        QJsonArray line{position({a.x, a.y})};
        for (const QPoint& bend : edge.bends)
            line.append(position(bend));
        line.append(position({b.x, b.y}));
        const QString from = pointCode(edge.first + 1);
        const QString to = pointCode(edge.second + 1);
        lineFeatures.append(feature({{QStringLiteral("type"), QStringLiteral("LineString")},
                                     {QStringLiteral("coordinates"), line}},
                                    {{QStringLiteral("code"), edgeCode(from, to)},
                                     {QStringLiteral("from"), from},
                                     {QStringLiteral("to"), to},
                                     {QStringLiteral("length"), fileLength(edge.length)},
                                     {QStringLiteral("lengthCal"), value(edge.lengthCal)},
                                     {QStringLiteral("memo"), edge.memo},
                                     {QStringLiteral("oneway"), edge.oneway}}));
    }
    QJsonObject own{{QStringLiteral("version"), 2},
                    {QStringLiteral("lengthFactor"), factor},
                    {QStringLiteral("placement"), rows.placement}};
    // The factor and the placement go only into the lines, which is where ProjectReader looks for
    // them; the points carry just the version.
    lines.write(document(own, lineFeatures));
    points.write(document({{QStringLiteral("version"), 2}}, pointFeatures));
}

void writeGeoJson(const ProjectRows& rows, const QString& fileName) {
    // Both files written to the last byte before either is put in place, the points first: a
    // failure leaves neither (or the ones there before).
    WholeFile linesOut(fileName);
    WholeFile pointsOut(geoJsonPointsFileFor(fileName));
    writeGeoJson(rows, linesOut, pointsOut);
    linesOut.finish();
    pointsOut.finish();
    pointsOut.commit();
    linesOut.commit();
}

// Loads the whole file into memory before parsing. An empty file skips the loop and is refused by
// Reader.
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
        // Reported before each piece with the bytes held so far: a file of 10 MiB gives 0, 4 and 8
        // MiB.
        reportReading(progress, content.size(), total);
        const QByteArray piece = file.read(Piece);
        if (piece.isEmpty() && file.error() != QFileDevice::NoError)
            throw ImportError(fileName, QString(),
                              QStringLiteral("无法读取：%1").arg(file.errorString()));
        // An empty piece without an error means there is nothing more to read, even if atEnd()
        // hasn't said so; going on could loop forever.
        if (piece.isEmpty())
            break;
        content += piece;
    }
    return readGeoJson(content, fileName, progress);
}
