#include "geoprojection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

constexpr double Nowhere = std::numeric_limits<double>::infinity();

// The western edge of the places held in `west` (per band, Nowhere where none lies): the first
// band with a place after the longest run of empty bands, going round the globe. The run across
// the antimeridian wins ties, so that a network clear of it keeps its plain westernmost
// longitude.
template <size_t Bands> double westernEdge(const std::array<double, Bands>& west) {
    std::vector<size_t> held; // the bands with a place, west to east
    for (size_t band = 0; band < Bands; ++band)
        if (west[band] != Nowhere)
            held.push_back(band);
    if (held.empty())
        return -180;
    // The run before the first band wraps round from the last.
    size_t edge = held.front();
    size_t longest = held.front() + (Bands - 1 - held.back());
    for (size_t k = 1; k < held.size(); ++k) {
        const size_t run = held[k] - held[k - 1] - 1;
        if (run > longest) {
            longest = run;
            edge = held[k];
        }
    }
    return west[edge];
}

} // namespace

GeoProjection::Extent::Extent() : m_south(90), m_north(-90) {
    m_west.fill(Nowhere);
}

void GeoProjection::Extent::add(double lon, double lat) {
    const int band = std::clamp(static_cast<int>(std::floor(lon + 180)), 0, Bands - 1);
    double& west = m_west[static_cast<size_t>(band)];
    west = std::min(west, lon);
    m_south = std::min(m_south, lat);
    m_north = std::max(m_north, lat);
}

GeoProjection::GeoProjection(const Extent& extent)
    : GeoProjection(westernEdge(extent.m_west), extent.m_north,
                    (extent.m_north + extent.m_south) / 2) {}

GeoProjection::GeoProjection(double west, double north, double middle)
    : m_west(west), m_north(north), m_middle(middle),
      m_xScale(MeanEarthRadius * std::cos(radians(middle))) {}

QPointF GeoProjection::toCanvas(double lon, double lat) const {
    const double east = lon < m_west ? lon + 360 : lon;
    return {m_xScale * radians(east - m_west), MeanEarthRadius * radians(m_north - lat)};
}

QPointF GeoProjection::toGeo(QPointF canvas) const {
    double lon = m_west + canvas.x() / m_xScale * 180 / std::numbers::pi;
    if (lon > 180)
        lon -= 360;
    else if (lon < -180)
        lon += 360;
    return {lon, m_north - canvas.y() / MeanEarthRadius * 180 / std::numbers::pi};
}
