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
constexpr double MetresPerDegree = 6371008.8 * std::numbers::pi / 180;

struct Position {
    double east = 0; // metres
    double north = 0;
};

QByteArray coordinate(const Position& p) {
    const double lat = Lat0 + p.north / MetresPerDegree;
    const double lon = Lon0 + p.east / (MetresPerDegree * std::cos(Lat0 * std::numbers::pi / 180));
    return '[' + QByteArray::number(lon, 'f', 7) + ',' + QByteArray::number(lat, 'f', 7) + ']';
}

} // namespace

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
    const auto writeStreet = [&](const std::vector<int>& along) {
        ++street;
        QByteArray line;
        std::vector<int> run;
        const auto flush = [&] {
            if (run.size() >= 2) {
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
    for (int column = 0; column < side; ++column) {
        for (int row = 0; row < side; ++row)
            along[static_cast<size_t>(row)] = row * side + column;
        writeStreet(along);
    }
    out += "\n]}\n";
    return out;
}
