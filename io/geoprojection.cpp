#include "geoprojection.h"

#include <cmath>
#include <numbers>

namespace {

double radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

} // namespace

GeoProjection::GeoProjection(double west, double south, double north)
    : m_west(west), m_north(north),
      m_xScale(MeanEarthRadius * std::cos(radians((north + south) / 2))) {}

QPointF GeoProjection::toCanvas(double lon, double lat) const {
    return {m_xScale * radians(lon - m_west), MeanEarthRadius * radians(m_north - lat)};
}
