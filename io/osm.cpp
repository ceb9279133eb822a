/*
 * Turns the highway ways of an OpenStreetMap file into a graph of points and edges for one road
 * use. readOsmRoads streams the file through libosmium: an entity goes first to WayLocations,
 * which puts coordinates on a way's node references, then to OsmCollector, which stores the usable
 * runs of nodes as ways over a shared vertex list. Afterwards layout() works out junctions and
 * stretches afresh for the use asked for, and both count() and graph() start from it, so they rest
 * on the same cuts. Positions in the vertex list, not node ids, link these steps.
 */
#include "osm.h"

#include "geoprojection.h"
#include "graphformats.h"
#include "importerror.h"
#include "osmxmlfilter.h"
#include "placement.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <cmath>
#include <exception>
#include <optional>
#include <osmium/geom/haversine.hpp>
#include <osmium/handler.hpp>
#include <osmium/handler/node_locations_for_ways.hpp>
#include <osmium/index/map/flex_mem.hpp>
#include <osmium/io/pbf_input.hpp>
#include <osmium/io/xml_input.hpp>
#include <osmium/osm/node.hpp>
#include <osmium/osm/way.hpp>
#include <osmium/version.hpp>
#include <osmium/visitor.hpp>
#include <protozero/version.hpp>
#include <string>
#include <unordered_map>

namespace {

using LocationIndex =
    osmium::index::map::FlexMem<osmium::unsigned_object_id_type, osmium::Location>;
using LocationHandler = osmium::handler::NodeLocationsForWays<LocationIndex, LocationIndex>;

// Has all bits set, so faults(AnyUse) takes in a fault whichever use its way serves.
constexpr std::uint8_t AnyUse = 0xFF;

// The nodes' locations for the ways, as NodeLocationsForWays gives them, except that a node the
// file lacks keeps the location its way gives it (the query service's `out geom` writes the
// coordinates on each <nd>, and no node at all).
class WayLocations : public osmium::handler::Handler {
public:
    // Without ignore_errors() libosmium's handler throws at a way that names a node it has not
    // seen. Here such a reference must get through with an undefined location, because
    // OsmCollector cuts the way there.
    WayLocations() : m_locations(m_positive, m_negative) { m_locations.ignore_errors(); }

    void node(const osmium::Node& node) { m_locations.node(node); }

    // The way's own coordinates are saved first because m_locations.way() overwrites the location
    // of each reference, with an undefined one where the index has no entry. A location taken from
    // a node in the file therefore wins, and the saved one only fills a gap.
    void way(osmium::Way& way) {
        m_own.clear();
        for (const osmium::NodeRef& ref : way.nodes())
            m_own.push_back(ref.location());
        m_locations.way(way);
        size_t i = 0;
        for (osmium::NodeRef& ref : way.nodes()) {
            if (ref.location().is_undefined() && !m_own[i].is_undefined())
                ref.set_location(m_own[i]);
            ++i;
        }
    }

private:
    // m_locations refers to both indexes, so they have to be declared before it: they are then
    // constructed first and destroyed last.
    LocationIndex m_positive;
    LocationIndex m_negative;
    LocationHandler m_locations;
    // A member rather than a local, so that its memory is reused from way to way.
    std::vector<osmium::Location> m_own;
};

// Whether the file begins as an OpenStreetMap PBF file does, whatever its name.
bool isPbfFile(const QString& fileName) {
    // A file that cannot be opened counts as not PBF. It then takes the XML path, where
    // FilteredXmlFile throws on the failed open.
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) && isOsmPbf(file.read(64));
}

// The enumerator's value is the position of the bit: a use with the value 2 has the mask 1 << 2 =
// 4.
std::uint8_t useBit(RoadUse use) {
    return static_cast<std::uint8_t>(1U << static_cast<unsigned>(use));
}

// Puts a into the high and b into the low 32 bits, so (3, 7) and (7, 3) give different keys;
// count() unpacks them the same way. Going through quint32 keeps a negative b from spreading its
// sign over a's half.
quint64 orderedKey(int a, int b) {
    return (quint64(quint32(a)) << 32) | quint32(b);
}

// The smaller index goes first, so (7, 3) and (3, 7) both give orderedKey(3, 7).
quint64 pairKey(int a, int b) {
    return a < b ? orderedKey(a, b) : orderedKey(b, a);
}

} // namespace

// Collects the kept ways and their nodes as the file is read; nodes come before ways.
class OsmCollector : public osmium::handler::Handler {
public:
    OsmCollector(std::vector<OsmRoads::Vertex>& vertices, std::vector<OsmRoads::Way>& ways,
                 std::vector<OsmRoads::Fault>& faults, OsmRoads::LeftOut& leftOut)
        : m_vertices(vertices), m_ways(ways), m_faults(faults), m_leftOut(leftOut) {}

    void node(const osmium::Node& node) {
        // No way has been seen yet, so the names of all named nodes are remembered and
        // vertexNames() later picks out those in use. emplace() keeps the first name if an id
        // comes twice.
        if (const char* name = node.tags()["name"])
            m_names.emplace(node.id(), name);
    }

    // With nodes 1, 2, X, 3, 4, where X has no usable location, this stores two ways, [1, 2] and
    // [3, 4], under the same id, name and uses. With 1, X, 2 neither run reaches two vertices,
    // nothing is stored and the fault is marked as dropped. A way that no use takes is only
    // counted, and only if it has a highway tag.
    void way(const osmium::Way& way) {
        const std::uint8_t uses = roadUsesOf(way.tags());
        if (uses == 0) {
            if (const char* highway = way.tags()["highway"])
                leaveOut(way.tags(), highway);
            return;
        }
        const char* name = way.tags()["name"];
        if (!name)
            name = way.tags()["ref"];
        OsmRoads::Way kept;
        kept.name = name ? QString::fromUtf8(name) : QString();
        kept.id = way.id();
        kept.uses = uses;
        kept.oneway = static_cast<std::int8_t>(onewayOf(way.tags()));
        // A node the file lacks, or one outside the range, cuts the way: each run of usable
        // nodes is a way of its own.
        OsmRoads::Fault fault;
        fault.uses = uses;
        bool keptAny = false;
        for (const osmium::NodeRef& ref : way.nodes()) {
            const osmium::Location location = ref.location();
            // valid() is false both for a location that was never set and for one out of range.
            // The two are told apart because they are counted and reported separately.
            if (!location.valid()) {
                if (location.is_undefined()) {
                    ++fault.missing;
                } else {
                    // x() and y() are whole numbers of 1e-7 degrees, so 1900000000 is shown as
                    // 190. lon() and lat() would throw here, as the location is not valid.
                    if (fault.outside.empty())
                        fault.firstOutside = QStringLiteral("节点 %1 的 [%2, %3]")
                                                 .arg(ref.ref())
                                                 .arg(location.x() / 1e7)
                                                 .arg(location.y() / 1e7);
                    fault.outside.push_back(ref.ref());
                }
                // keep() must stand to the left of the ||: it has to run at each cut to empty the
                // run, even when an earlier run was already kept.
                keptAny = keep(kept) || keptAny;
                continue;
            }
            const int v = vertexOf(ref);
            // A node repeated directly after itself is taken once, so that two neighbouring
            // vertices of a way always differ.
            if (kept.vertices.empty() || kept.vertices.back() != v)
                kept.vertices.push_back(v);
        }
        // The last run has no cut behind it that would close it.
        keptAny = keep(kept) || keptAny;
        if (fault.missing > 0 || !fault.outside.empty()) {
            fault.dropped = !keptAny;
            m_faults.push_back(std::move(fault));
        }
    }

    // The vertices' own names, once every node has been read.
    QHash<int, QString> vertexNames() const {
        // Translates node ids into positions in m_vertices, by which graph() looks the names up.
        // Names of nodes that have no vertex are left behind.
        QHash<int, QString> names;
        for (size_t v = 0; v < m_vertices.size(); ++v) {
            const auto found = m_names.find(m_vertices[v].node);
            if (found != m_names.end())
                names.insert(static_cast<int>(v), QString::fromStdString(found->second));
        }
        return names;
    }

private:
    void leaveOut(const osmium::TagList& tags, const char* highway) {
        // highways counts each way passed in, roads only those that isRoad() accepts;
        // leftOutCause() chooses its wording by whether roads is 0.
        if (isRoad(tags))
            ++m_leftOut.roads;
        ++m_leftOut.highways[QString::fromUtf8(highway)];
        // One way adds one cause under each of the three uses. The enumerator serves as the index,
        // so its values must stay within the three maps of LeftOut::causes.
        for (const RoadUse use : {RoadUse::Driving, RoadUse::Walking, RoadUse::All})
            ++m_leftOut.causes[static_cast<int>(use)][whyLeftOut(tags, use)];
    }

    int vertexOf(const osmium::NodeRef& ref) {
        // The next free position is offered and taken only when the id is new; the vertex must
        // then be appended at once so that the position exists. The location has to be valid,
        // since lon() and lat() throw otherwise, and way() has checked that.
        const auto [at, added] =
            m_vertexOf.try_emplace(ref.ref(), static_cast<int>(m_vertices.size()));
        if (added)
            m_vertices.push_back({ref.location().lon(), ref.location().lat(), ref.ref()});
        return at->second;
    }

    // Keeps `way` when it has a stretch, and empties it for the next run of nodes. Whether it
    // was kept.
    bool keep(OsmRoads::Way& way) {
        // layout() relies on this minimum of two when it takes the front and back of a stored way
        // as its ends.
        const bool kept = way.vertices.size() >= 2;
        if (kept) {
            // Copied, not moved, because the caller goes on using the name, id, uses and direction
            // for the next run.
            m_ways.push_back(way);
            m_ways.back().vertices.shrink_to_fit();
        }
        way.vertices.clear();
        return kept;
    }

    // These refer to members of the OsmRoads being filled, which must outlive the collector.
    std::vector<OsmRoads::Vertex>& m_vertices;
    std::vector<OsmRoads::Way>& m_ways;
    std::vector<OsmRoads::Fault>& m_faults;
    OsmRoads::LeftOut& m_leftOut;
    std::unordered_map<osmium::object_id_type, int> m_vertexOf;
    std::unordered_map<osmium::object_id_type, std::string> m_names;
};

OsmRoads readOsmRoads(const QString& fileName, const ImportProgress& progress) {
    OsmRoads roads;
    roads.m_fileName = fileName;
    // Tested apart, so that a missing file gets its own message instead of the one for an
    // unreadable file below.
    if (!QFile::exists(fileName))
        throw ImportError(fileName, QString(), QStringLiteral("文件不存在。"));
    try {
        // XML passes through a filter of the query service's additions on its way to the parser;
        // the filter outlives the reader, which closes its end of the pipe first.
        std::optional<FilteredXmlFile> xml;
        const bool pbf = isPbfFile(fileName);
        if (!pbf)
            xml.emplace(fileName);
        // The format is passed explicitly, so libosmium does not go by the file's extension.
        // Relations are not asked for, as nothing here uses them.
        osmium::io::Reader reader(
            pbf ? osmium::io::File(QFile::encodeName(fileName).toStdString(), "pbf")
                : osmium::io::File(xml->path(), "osm"),
            osmium::osm_entity_bits::node | osmium::osm_entity_bits::way);
        // Our own descriptor may go only now: path() names it, and the reader has to open that
        // path first.
        if (xml)
            xml->readerOpened();
        WayLocations locations; // a node the file lacks cuts its way
        OsmCollector collector(roads.m_vertices, roads.m_ways, roads.m_faults, roads.m_leftOut);
        // For XML the filter counts the bytes it takes from the source file, since the reader
        // itself sees only a pipe.
        const auto total = xml ? xml->size() : static_cast<qint64>(reader.file_size());
        while (osmium::memory::Buffer buffer = reader.read()) {
            const qint64 done = xml ? xml->bytesRead() : static_cast<qint64>(reader.offset());
            reportReading(progress, std::min(done, total), total);
            // The order of the handlers matters: a way must pass through locations before
            // collector looks at its references.
            osmium::apply(buffer, locations, collector);
        }
        // Closed here and not left to the destructor, which would swallow an error raised on
        // closing.
        reader.close();
        roads.m_nodeNames = collector.vertexNames();
    } catch (const std::exception& error) {
        throw ImportError(fileName, QString(),
                          QStringLiteral("不是可读的 OpenStreetMap 文件（%1）。")
                              .arg(QString::fromLocal8Bit(error.what())));
    }
    // Stands after the try block, so that this ImportError is not caught and reworded as an
    // unreadable file. Faults are recorded only for ways that some use takes, so any() means there
    // were roads but their nodes failed them; otherwise the ways themselves were left out.
    if (roads.m_ways.empty()) {
        const RoadFaults faults = roads.faults(AnyUse);
        throw ImportError(fileName, QString(),
                          faults.any() ? QStringLiteral("文件中没有可用的道路（带 highway 标签"
                                                        "的路线）：%1。")
                                             .arg(roadFaultCause(faults))
                                       : roads.leftOutCause());
    }
    return roads;
}

QString OsmRoads::leftOutCause() const {
    QStringList highways;
    for (auto at = m_leftOut.highways.cbegin(); at != m_leftOut.highways.cend(); ++at)
        highways << QStringLiteral("%1 %2 条").arg(at.key()).arg(at.value());
    // Three cases are told apart: no way with a highway tag, only ways that are no roads, and
    // roads that each use turns down for the reasons listed below.
    if (m_leftOut.roads == 0)
        return highways.isEmpty()
                   ? QStringLiteral("文件中没有道路（带 highway 标签的路线）。")
                   : QStringLiteral("文件中没有道路（带 highway 标签的路线）：只有 highway 为 "
                                    "%1 的路线，都不是可通行的道路。")
                         .arg(highways.join(QStringLiteral("、")));
    QStringList uses;
    for (const RoadUse use : {RoadUse::Driving, RoadUse::Walking, RoadUse::All}) {
        const QMap<QString, int>& causes = m_leftOut.causes[static_cast<int>(use)];
        QStringList reasons;
        for (auto at = causes.cbegin(); at != causes.cend(); ++at)
            reasons << QStringLiteral("%1 条 %2").arg(at.value()).arg(at.key());
        uses << QStringLiteral("%1：%2").arg(roadUseName(use), reasons.join(QStringLiteral("，")));
    }
    return QStringLiteral("文件中有 %1 条道路（highway 为 %2），但驾车、步行、全部都不取："
                          "%3。")
        .arg(m_leftOut.roads)
        .arg(highways.join(QStringLiteral("、")), uses.join(QStringLiteral("；")));
}

// A node out of range is counted once however many ways pass it, while a missing one is counted
// per reference: two ways that share one of each give outsideNodes 1 and missingNodes 2.
// firstOutside comes from the earliest matching fault that has one.
RoadFaults OsmRoads::faults(std::uint8_t uses) const {
    RoadFaults faults;
    QSet<std::int64_t> outside;
    for (const Fault& fault : m_faults) {
        if ((fault.uses & uses) == 0)
            continue;
        ++(fault.dropped ? faults.droppedRoads : faults.cutRoads);
        faults.missingNodes += fault.missing;
        if (faults.firstOutside.isEmpty())
            faults.firstOutside = fault.firstOutside;
        for (const std::int64_t node : fault.outside)
            outside.insert(node);
    }
    faults.outsideNodes = outside.size();
    return faults;
}

bool OsmRoads::keeps(const Way& way, RoadUse use) const {
    return (way.uses & useBit(use)) != 0;
}

// Works in three steps: mark the natural junctions, cut loops and parallel stretches by marking
// more, then number the junctions and list the stretches between them.
OsmRoads::Layout OsmRoads::layout(RoadUse use) const {
    std::vector<std::uint8_t> uses(m_vertices.size(), 0); // passes by kept ways, at most 2
    std::vector<bool> junction(m_vertices.size(), false);
    for (const Way& way : m_ways) {
        if (!keeps(way, use))
            continue;
        for (const int v : way.vertices) {
            auto& count = uses[static_cast<size_t>(v)];
            // Held at 2 because only "more than once" matters and a byte would wrap round at 256.
            // In a closed way A, B, C, A the vertex A is counted twice.
            count = static_cast<std::uint8_t>(std::min(2, count + 1));
        }
        junction[static_cast<size_t>(way.vertices.front())] = true;
        junction[static_cast<size_t>(way.vertices.back())] = true;
    }
    for (size_t v = 0; v < uses.size(); ++v)
        if (uses[v] > 1)
            junction[v] = true;
    // Captures by reference, so the steps below see the junctions marked along the way.
    const auto isJunction = [&junction](int v) { return junction[static_cast<size_t>(v)]; };
    // Stretches from a junction back to itself are cut in three where they can be, then
    // stretches joining a pair that an earlier one joins in two.
    QSet<quint64> joined;
    // Loops go first because their pieces are ordinary stretches that the second round must also
    // record as pairs. A vertex inside a stretch is passed once in all, or it would be a junction,
    // so marking it never splits a different way.
    for (const bool loops : {true, false}) {
        for (const Way& way : m_ways) {
            if (!keeps(way, use))
                continue;
            const auto& vs = way.vertices;
            size_t from = 0;
            for (size_t i = 1; i < vs.size(); ++i) {
                if (!isJunction(vs[i]))
                    continue;
                const size_t span = i - from;
                if (loops && vs[i] == vs[from] && span >= 2) {
                    // Three pieces are needed because two would both join the same pair of points.
                    // A span of 7 is cut at from + 2 and from + 4; a span of 2 has just its one
                    // middle vertex to offer.
                    if (span >= 3) {
                        junction[static_cast<size_t>(vs[from + span / 3])] = true;
                        junction[static_cast<size_t>(vs[from + 2 * span / 3])] = true;
                    } else {
                        junction[static_cast<size_t>(vs[from + 1])] = true;
                    }
                } else if (!loops) {
                    const quint64 key = pairKey(vs[from], vs[i]);
                    // The first stretch of a pair stays whole and a later one is cut in the
                    // middle, a span of 5 at from + 2. A span of 1 has no vertex to cut at and
                    // stays parallel.
                    if (joined.contains(key) && span >= 2)
                        junction[static_cast<size_t>(vs[from + span / 2])] = true;
                    else
                        joined.insert(key);
                }
                from = i;
            }
        }
    }

    Layout result;
    result.pointOf.assign(m_vertices.size(), -1);
    for (int w = 0; w < static_cast<int>(m_ways.size()); ++w) {
        const Way& way = m_ways[static_cast<size_t>(w)];
        if (!keeps(way, use))
            continue;
        // The first vertex of a kept way is a junction, so starting from 0 is right; at i = 0
        // there is no stretch to close yet.
        int from = 0;
        for (int i = 0; i < static_cast<int>(way.vertices.size()); ++i) {
            const int v = way.vertices[static_cast<size_t>(i)];
            if (!isJunction(v))
                continue;
            int& point = result.pointOf[static_cast<size_t>(v)];
            // Points are numbered when a way first reaches them, and pointOf and vertexOf are
            // filled together so that they stay inverse to each other.
            if (point < 0) {
                point = static_cast<int>(result.vertexOf.size());
                result.vertexOf.push_back(v);
            }
            if (i > 0)
                result.stretches.push_back({w, from, i});
            from = i;
        }
    }
    return result;
}

OsmRoads::Counts OsmRoads::count(RoadUse use) const {
    const Layout laid = layout(use);
    // Two-way pairs, and one-way stretches by their direction; a one-way stretch beside a two-way
    // one between the same points is taken to be the longer (as it mostly is).
    QSet<quint64> pairs;
    QSet<quint64> oneWays;
    for (const Stretch& s : laid.stretches) {
        const Way& way = m_ways[static_cast<size_t>(s.way)];
        const auto& vs = way.vertices;
        const int a = laid.pointOf[static_cast<size_t>(vs[static_cast<size_t>(s.from)])];
        const int b = laid.pointOf[static_cast<size_t>(vs[static_cast<size_t>(s.to)])];
        if (a == b)
            continue;
        // Direction counts for driving only. A negative oneway means traffic against the order of
        // the vertices, so the ends change places; two opposite one-way stretches count as two
        // edges.
        if (use == RoadUse::Driving && way.oneway != 0)
            oneWays.insert(way.oneway > 0 ? orderedKey(a, b) : orderedKey(b, a));
        else
            pairs.insert(pairKey(a, b));
    }
    qsizetype edges = pairs.size();
    // The key is unpacked into its two points again, to see whether a two-way pair already covers
    // them.
    for (const quint64 key : std::as_const(oneWays))
        if (!pairs.contains(pairKey(int(key >> 32), int(key & 0xFFFFFFFF))))
            ++edges;
    return {static_cast<qsizetype>(laid.vertexOf.size()), edges};
}

ImportedGraph OsmRoads::graph(RoadUse use) const {
    const Layout laid = layout(use);
    const RoadFaults faults = this->faults(useBit(use));
    // The faults of this use explain an empty result: its ways may have lost their nodes, or there
    // may have been none.
    if (laid.stretches.empty()) {
        const QString none =
            QStringLiteral("文件中没有可%1的道路")
                .arg(use == RoadUse::All ? QStringLiteral("通行") : roadUseName(use));
        throw ImportError(m_fileName, QString(),
                          faults.any() ? none + QStringLiteral("：%1。").arg(roadFaultCause(faults))
                                       : none + QStringLiteral("。"));
    }
    // The extent of the kept ways, bends included.
    GeoProjection::Extent extent;
    // Only the ways of this use count, so the same node may land elsewhere on the canvas for
    // another use. The extent must be complete before the projection is made from it.
    for (const Way& way : m_ways) {
        if (!keeps(way, use))
            continue;
        for (const int v : way.vertices) {
            const Vertex& p = m_vertices[static_cast<size_t>(v)];
            extent.add(p.lon, p.lat);
        }
    }
    const GeoProjection projection(extent);
    const auto place = [&](int v) {
        const Vertex& p = m_vertices[static_cast<size_t>(v)];
        return projection.toCanvas(p.lon, p.lat);
    };

    // The names of the streets that meet at each point, in the order the ways reach it.
    std::vector<QStringList> streets(laid.vertexOf.size());
    for (const Way& way : m_ways) {
        if (!keeps(way, use) || way.name.isEmpty())
            continue;
        for (const int v : way.vertices) {
            // Bends have the point -1 and gather no names. A street that passes a point twice, or
            // in several ways, is listed once.
            const int point = laid.pointOf[static_cast<size_t>(v)];
            if (point >= 0 && !streets[static_cast<size_t>(point)].contains(way.name))
                streets[static_cast<size_t>(point)].push_back(way.name);
        }
    }

    GraphBuilder builder(m_fileName);
    // Points are added in the order of laid.vertexOf because the edges below refer to them by that
    // position.
    for (size_t point = 0; point < laid.vertexOf.size(); ++point) {
        const int v = laid.vertexOf[point];
        const Vertex& p = m_vertices[static_cast<size_t>(v)];
        PointRow row;
        // The node's own name wins over the street names; with neither, the name is empty.
        row.name = m_nodeNames.value(v, streets[point].join(QLatin1Char('/')));
        row.memo = QStringLiteral("OSM 节点 %1").arg(p.node);
        const QPointF at = place(v);
        builder.addPoint(std::move(row), at.x(), at.y(), QStringLiteral("节点 %1").arg(p.node));
    }
    for (const Stretch& s : laid.stretches) {
        const Way& way = m_ways[static_cast<size_t>(s.way)];
        const auto& vs = way.vertices;
        double metres = 0;
        std::vector<QPointF> bends;
        // A stretch from 2 to 5 adds up the segments 2-3, 3-4 and 4-5 and takes vertices 3 and 4
        // as bends; its two ends are points already.
        for (int i = s.from + 1; i <= s.to; ++i) {
            const Vertex& a = m_vertices[static_cast<size_t>(vs[static_cast<size_t>(i - 1)])];
            const Vertex& b = m_vertices[static_cast<size_t>(vs[static_cast<size_t>(i)])];
            metres += osmium::geom::haversine::distance(osmium::geom::Coordinates(a.lon, a.lat),
                                                        osmium::geom::Coordinates(b.lon, b.lat));
            if (i < s.to)
                bends.push_back(place(vs[static_cast<size_t>(i)]));
        }
        int a = laid.pointOf[static_cast<size_t>(vs[static_cast<size_t>(s.from)])];
        int b = laid.pointOf[static_cast<size_t>(vs[static_cast<size_t>(s.to)])];
        const bool directed = use == RoadUse::Driving && way.oneway != 0;
        // The bends have to be turned round together with the ends, or the line would be drawn
        // through them in the wrong order.
        if (directed && way.oneway < 0) {
            std::swap(a, b);
            std::ranges::reverse(bends);
        }
        builder.addEdge(a, b, static_cast<int>(std::lround(metres)), QVariant(), way.name,
                        QStringLiteral("路线 %1").arg(way.id), directed, std::move(bends));
    }
    ImportedGraph graph = builder.finish();
    // The builder is not told of these two, so they are set on the finished graph. The placement
    // must come from the same projection that placed the points.
    graph.roadFaults = faults;
    graph.rows.placement = Placement::lonLat(projection).text();
    return graph;
}

// Fixed at compile time by the library's header.
QString osmiumVersion() {
    return QStringLiteral(LIBOSMIUM_VERSION_STRING);
}

QString protozeroVersion() {
    return QStringLiteral(PROTOZERO_VERSION_STRING);
}
