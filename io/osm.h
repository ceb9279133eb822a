#pragma once

#include "graphbuilder.h"
#include "roaduse.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <cstdint>
#include <vector>

// The roads of an OpenStreetMap file (.osm XML or .osm.pbf), read once; the graph of the roads
// that one use keeps (roadUsesOf) is made from them.
//
// Every junction becomes a point: a node that two kept ways share or that one way passes twice,
// and the two ends of every way; points come in the order in which the ways first reach them
// (the file's order of ways). A point is named by its node's own `name`, else by the names of
// the streets that meet there, joined by "/" ("中山路/解放路"; a way without a name by its `ref`);
// its note gives the node's id. Every stretch of a way between two junctions becomes a connected
// edge whose hand-entered length is its length along the way in metres (haversine over its
// nodes, rounded to whole metres), its note the street's name, and its nodes between the two
// junctions its bends. A stretch that would lead from a junction back to itself, or join two
// junctions that an earlier stretch already joins, is cut at nodes on its way (which become
// junctions too) where it has any. Longitude and latitude go onto the canvas at one pixel a
// metre (GeoProjection) over the extent of the kept ways. For driving, one-way streets
// (onewayOf) give one-way edges along their traffic, their bends in that order; walking and 全部
// take every way both ways. A node that the file lacks (a way cut by the extract's border), or
// whose coordinates lie outside longitude [-180, 180] and latitude [-90, 90], cuts its way; the
// graph tells how many ways that dropped or cut (ImportedGraph::roadFaults).
class OsmRoads {
public:
    struct Counts {
        qsizetype points = 0;
        qsizetype edges = 0;
    };

    // How many points and edges graph(use) has; none when no road serves `use`.
    Counts count(RoadUse use) const;
    // Throws ImportError when no road serves `use`, saying what was wrong with the ways that
    // would have.
    ImportedGraph graph(RoadUse use) const;

private:
    friend OsmRoads readOsmRoads(const QString& fileName, const ImportProgress& progress);
    friend class OsmCollector;

    struct Vertex {
        double lon = 0;
        double lat = 0;
        std::int64_t node = 0;
    };
    struct Way {
        std::vector<int> vertices;
        QString name;
        std::int64_t id = 0;
        std::uint8_t uses = 0;
        std::int8_t oneway = 0;
    };
    // A way cut where its nodes are missing or outside the range.
    struct Fault {
        std::uint8_t uses = 0;
        bool dropped = false;              // nothing of it was kept
        int missing = 0;                   // references to nodes the file lacks
        std::vector<std::int64_t> outside; // nodes outside the range
        QString firstOutside;
    };
    struct Stretch {
        int way = 0;
        int from = 0; // index into the way's vertices
        int to = 0;
    };
    struct Layout {
        std::vector<int> pointOf;  // vertex -> point, -1 for a bend
        std::vector<int> vertexOf; // point -> vertex
        std::vector<Stretch> stretches;
    };
    // The highway ways that every use leaves out: how many by their `highway` value, and why each
    // use leaves them out (whyLeftOut) with how many.
    struct LeftOut {
        int roads = 0; // of a kind some use may take
        QMap<QString, int> highways;
        QMap<QString, int> causes[3]; // by RoadUse
    };
    // Why the file gives no road at all: what its highway ways are and why each use leaves them.
    QString leftOutCause() const;

    Layout layout(RoadUse use) const;
    bool keeps(const Way& way, RoadUse use) const;
    // The faults of the ways that serve `uses` (bits as roadUsesOf gives them).
    RoadFaults faults(std::uint8_t uses) const;

    QString m_fileName;
    std::vector<Vertex> m_vertices;
    std::vector<Way> m_ways;
    std::vector<Fault> m_faults;
    QHash<int, QString> m_nodeNames; // vertex -> the node's own name
    LeftOut m_leftOut;
};

// Reads the highway ways of an OpenStreetMap file and the nodes they pass. Throws ImportError for
// a file that cannot be read or holds no road, ImportCancelled when `progress` cancels.
OsmRoads readOsmRoads(const QString& fileName, const ImportProgress& progress = {});

// The versions of the libraries that read OpenStreetMap files: libosmium's and protozero's.
QString osmiumVersion();
QString protozeroVersion();
