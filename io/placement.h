#pragma once

#include "geoprojection.h"

#include <QPoint>
#include <QPointF>
#include <QString>

// Where an imported project lies: the mapping both ways between its canvas pixels and the
// coordinates of the file it came from, and the text the store keeps of it (projectplaces.h).
//
// The text is a word for the kind, a version, then `name=value` pairs with the numbers in full:
//
//   lonlat v1 west=11.9 north=57.71 middle=57.7 scale=1 px=0 py=0
//     on the earth, longitude and latitude projected as GeoProjection does (west: its western
//     edge, north: its northern edge, middle: its middle latitude, in degrees), the projection's
//     metres times `scale` pixels, its origin at pixel (px, py):
//       x = px + scale · R · cos(middle) · (lon − west) [radians, lon counted east of west]
//       y = py + scale · R · (north − lat)              [radians, R = 6371008.8 m]
//   plane v1 x0=2 y0=3 scale=190 px=20 py=20
//     the file's own planar coordinates scaled to the canvas, the file's (x0, y0) at pixel
//     (px, py), y growing as the file's does:  x = px + scale · (fx − x0),  y = py + scale · (fy −
//     y0)
//
// Pairs a reader does not know are passed over; a text of another kind or version, or without
// the pairs its kind needs, is read as no placement (the project lies in its pixels alone). A
// text that starts with `lonlat` marks a project on the earth, whose lengths are metres times its
// length factor.
class Placement {
public:
    enum class Kind { Pixels, LonLat, Plane };

    // None: the file's coordinates are the pixels.
    Placement() = default;
    static Placement lonLat(const GeoProjection& projection, double scale = 1, QPointF origin = {});
    static Placement plane(QPointF fileOrigin, double scale, QPointF pixelOrigin);
    // The placement a stored text describes; none for an empty or unknown one.
    static Placement fromText(const QString& definition);

    // The text the store keeps; empty for none.
    QString text() const;
    Kind kind() const { return m_kind; }
    bool onEarth() const { return m_kind == Kind::LonLat; }
    // Pixels a unit of the file's coordinates: on the earth, pixels a metre.
    double scale() const { return m_scale; }

    // The file's coordinates (longitude and latitude on the earth) onto the canvas, and back.
    QPointF toCanvas(QPointF file) const;
    QPointF toFile(QPointF canvas) const;
    // The file's coordinates of the whole pixel `pixel`, each written as the shortest decimal
    // that lands on that pixel again: a file's "11.9" comes back as 11.9, not 11.900002.
    QPointF fileCoordinatesOf(QPoint pixel) const;

private:
    Kind m_kind = Kind::Pixels;
    GeoProjection m_projection{0, 0, 0};
    QPointF m_fileOrigin; // of a plane
    double m_scale = 1;
    QPointF m_pixelOrigin;
};
