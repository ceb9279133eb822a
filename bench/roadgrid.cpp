/*
 * Generates synthetic street networks as text, one as OpenStreetMap XML, the other as GeoJSON.
 * Both number junctions row by row from the south-west corner, shift each by up to 10 m either
 * way, and bend each block at its midpoint, shifted by up to 6 m. Positions stay in metres until
 * written, when they become degrees. The seed fixes the random sequence, so adding or moving a
 * draw changes whatever is generated after it.
 */
#include "roadgrid.h"

#include <QRandomGenerator>
#include <QString>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double Spacing = 85; // metres between streets
constexpr double Lat0 = 39.85; // south-west corner
constexpr double Lon0 = 116.25;
// Length of one degree of latitude on a sphere of the Earth's mean radius, about 111,195 m.
constexpr double MetresPerDegree = 6371008.8 * std::numbers::pi / 180;

struct Position {
    double east = 0; // metres
    double north = 0;
};

// GeoJSON wants longitude before latitude. A degree of longitude shrinks with the cosine of the
// latitude, to about 85,370 m here, so one 85 m block is roughly 0.000996 degrees. The cosine is
// taken at Lat0 for the whole grid, which keeps columns straight. Seven decimals resolve about a
// centimetre.
QByteArray coordinate(const Position& p) {
    const double lat = Lat0 + p.north / MetresPerDegree;
    const double lon = Lon0 + p.east / (MetresPerDegree * std::cos(Lat0 * std::numbers::pi / 180));
    return '[' + QByteArray::number(lon, 'f', 7) + ',' + QByteArray::number(lat, 'f', 7) + ']';
}

} // namespace

QByteArray roadGridOsm() {
    constexpr int Side = OsmGridSide;
    QRandomGenerator random(2026);
    // Maps a draw from [0, 1) to [-reach, reach).
    const auto jitter = [&random](double reach) {
        return (random.generateDouble() * 2 - 1) * reach;
    };
    const double perDegree = 6371008.8 * std::numbers::pi / 180;
    const double lonPerMetre = 1 / (perDegree * std::cos(Lat0 * std::numbers::pi / 180));
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<osm version=\"0.6\">\n";
    qint64 nextId = 1;
    // Appends the node to `out` at once and returns its id for the ways to refer to. Junctions are
    // written first and take ids 1 to 34,225; the 68,080 bends follow.
    const auto node = [&](double east, double north) {
        const qint64 id = nextId++;
        out += "<node id=\"" + QByteArray::number(id) + "\" lat=\"" +
               QByteArray::number(Lat0 + north / perDegree, 'f', 7) + "\" lon=\"" +
               QByteArray::number(Lon0 + east * lonPerMetre, 'f', 7) + "\"/>\n";
        return id;
    };
    std::vector<double> east(size_t(Side) * Side), north(east.size());
    std::vector<qint64> junction(east.size());
    for (int row = 0; row < Side; ++row)
        for (int column = 0; column < Side; ++column) {
            const size_t at = size_t(row) * Side + size_t(column);
            east[at] = column * Spacing + jitter(10);
            north[at] = row * Spacing + jitter(10);
            junction[at] = node(east[at], north[at]);
        }
    // Each street's nodes: junctions with a bend between each two.
    std::vector<std::vector<qint64>> streets;
    for (const bool westEast : {true, false})
        for (int line = 0; line < Side; ++line) {
            std::vector<qint64> nodes;
            for (int k = 0; k < Side; ++k) {
                // Junctions are stored row by row, so the previous one on a street is one place
                // back going east and a whole row, Side places, back going north.
                const size_t at =
                    westEast ? size_t(line) * Side + size_t(k) : size_t(k) * Side + size_t(line);
                if (k > 0) {
                    const size_t before = westEast ? at - 1 : at - Side;
                    nodes.push_back(node((east[at] + east[before]) / 2 + jitter(6),
                                         (north[at] + north[before]) / 2 + jitter(6)));
                }
                nodes.push_back(junction[at]);
            }
            streets.push_back(std::move(nodes));
        }
    // Ways are written only now, after the last node. Streets 0 to 184 run west to east; 185 is
    // the first south-north one, with `line` starting at 0 again.
    for (size_t s = 0; s < streets.size(); ++s) {
        const bool westEast = s < size_t(Side);
        const int line = int(s % Side);
        out += "<way id=\"" + QByteArray::number(qint64(s) + 1) + "\">";
        for (const qint64 id : streets[s])
            out += "<nd ref=\"" + QByteArray::number(id) + "\"/>";
        QByteArray highway = "residential";
        // The "primary" value closes its own tag and opens a second one, leaving the closing quote
        // to the code below; the way thus gets both highway=primary and oneway=yes.
        if (!westEast && line % 4 == 0)
            highway = "footway";
        else if (westEast && line % 10 == 0)
            highway = "primary\"/><tag k=\"oneway\" v=\"yes";
        out += "<tag k=\"highway\" v=\"" + highway + "\"/><tag k=\"name\" v=\"街道" +
               QByteArray::number(qint64(s) + 1) + "\"/></way>\n";
    }
    out += "</osm>\n";
    return out;
}

QByteArray roadGridGeoJson(int side, quint32 seed) {
    QRandomGenerator random(seed);
    const auto jitter = [&random](double reach) {
        return (random.generateDouble() * 2 - 1) * reach;
    };
    // Junctions moved a little off the exact grid.
    std::vector<Position> junctions(static_cast<size_t>(side) * side);
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            junctions[static_cast<size_t>(row * side + column)] = {column * Spacing + jitter(10),
                                                                   row * Spacing + jitter(10)};
    QByteArray out = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    bool firstFeature = true;
    int street = 0;
    // Writes one street as one or more LineStrings, split where a stretch is missing. The number
    // goes up once per street, so its pieces share a name.
    const auto writeStreet = [&](const std::vector<int>& along) {
        ++street;
        QByteArray line;
        std::vector<int> run;
        const auto flush = [&] {
            // A single junction cut off on both sides has no stretch to draw, and a LineString
            // needs two positions, so it is dropped.
            if (run.size() >= 2) {
                // The separator goes before each feature but the first, since a street may write
                // none and a trailing comma would break the JSON.
                if (!firstFeature)
                    out += ",\n";
                firstFeature = false;
                out += "{\"type\":\"Feature\",\"properties\":{\"name\":\"街道" +
                       QByteArray::number(street) +
                       "\"},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
                for (size_t i = 0; i < run.size(); ++i) {
                    const Position& p = junctions[static_cast<size_t>(run[i])];
                    if (i > 0) {
                        // A bend halfway along the block.
                        const Position& q = junctions[static_cast<size_t>(run[i - 1])];
                        out += coordinate({(p.east + q.east) / 2 + jitter(6),
                                           (p.north + q.north) / 2 + jitter(6)}) +
                               ',';
                    }
                    out += coordinate(p);
                    if (i + 1 < run.size())
                        out += ',';
                }
                out += "]}}";
            }
            run.clear();
        };
        for (size_t i = 0; i < along.size(); ++i) {
            run.push_back(along[i]);
            // Cutting after junction i drops the stretch from i to i + 1, because the next run
            // starts at i + 1: junctions 0 1 2 3 cut after 1 give 0-1 and 2-3. No draw is made
            // after the last junction.
            if (i + 1 < along.size() && random.bounded(30) == 0) {
                flush(); // a missing stretch
            }
        }
        flush();
    };
    std::vector<int> along(static_cast<size_t>(side));
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column)
            along[static_cast<size_t>(column)] = row * side + column;
        writeStreet(along);
    }
    // The same junctions again, now by column: with side 3, column 1 visits 1, 4, 7.
    for (int column = 0; column < side; ++column) {
        for (int row = 0; row < side; ++row)
            along[static_cast<size_t>(row)] = row * side + column;
        writeStreet(along);
    }
    out += "\n]}\n";
    return out;
}
