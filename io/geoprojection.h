#pragma once

#include <QPointF>

// The mean radius of the earth in metres.
inline constexpr double MeanEarthRadius = 6371008.8;

// Longitude and latitude onto the canvas at one pixel a metre: equirectangular about the middle
// latitude of an extent, the extent's north-west corner at the origin, y growing southward so
// that north is up.
class GeoProjection {
public:
    // The extent: its western longitude and its southern and northern latitudes.
    GeoProjection(double west, double south, double north);

    QPointF toCanvas(double lon, double lat) const;

private:
    double m_west;
    double m_north;
    double m_xScale; // metres a radian of longitude at the middle latitude
};
