#pragma once

#include <QPointF>
#include <array>

// The mean radius of the earth in metres.
inline constexpr double MeanEarthRadius = 6371008.8;

// Longitude and latitude onto the canvas at one pixel a metre: equirectangular about the middle
// latitude of an extent, the extent's north-west corner at the origin, y growing southward so
// that north is up.
//
// A network that crosses the antimeridian (179.9° east on one side, 179.9° west on the other) is
// drawn in one piece: its western edge is where the widest band of longitude free of its places
// ends, and every longitude is counted eastward from there.
class GeoProjection {
public:
    // The places a projection must hold, gathered one by one.
    class Extent {
    public:
        Extent();
        // `lon` within [-180, 180], `lat` within [-90, 90].
        void add(double lon, double lat);

    private:
        friend class GeoProjection;
        static constexpr int Bands = 360; // of a degree each, from 180° west eastward
        // The westernmost longitude in each band, +infinity where none lies.
        std::array<double, Bands> m_west;
        double m_south;
        double m_north;
    };

    explicit GeoProjection(const Extent& extent);
    // The projection whose western edge, northern edge and middle latitude are given, in degrees.
    GeoProjection(double west, double north, double middle);

    QPointF toCanvas(double lon, double lat) const;
    // Back from the canvas: x is longitude (within [-180, 180]), y latitude.
    QPointF toGeo(QPointF canvas) const;

    double west() const { return m_west; }
    double north() const { return m_north; }
    double middle() const { return m_middle; }

private:
    double m_west; // longitudes west of it count 360° further east
    double m_north;
    double m_middle; // the latitude at which a degree east measures as on the map
    double m_xScale; // metres a radian of longitude at the middle latitude
};
