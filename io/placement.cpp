/*
 * Maps points between canvas pixels and file coordinates and turns that mapping into text and
 * back. The kind picks the rule, and toFile undoes what toCanvas does. fromText checks the stored
 * values before it calls the factories, which take theirs unchecked. fileCoordinatesOf takes an
 * exact position from toFile, then tries shorter decimals against toCanvas.
 */
#include "placement.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <cmath>
#include <optional>

namespace {

// These words are part of the stored format: fromText compares them exactly, so after a change
// here it reads texts already stored as no placement.
const QLatin1String LonLatWord("lonlat");
const QLatin1String PlaneWord("plane");
const QLatin1String Version("v1");

// The shortest form that reads back as the same double, so text() followed by fromText() loses no
// precision.
QString number(double value) {
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The decimal closest to `exact` with as few digits after the point as keeps `lands` true.
template <typename Lands> double shortestDecimal(double exact, Lands lands) {
    // For 11.900002 the candidates are 12, then 11.9, and so on; the first that lands wins.
    for (int digits = 0; digits <= 12; ++digits) {
        const double scale = std::pow(10.0, digits);
        const double candidate = std::round(exact * scale) / scale;
        if (lands(candidate))
            return candidate;
    }
    // Even twelve digits can be too coarse when a pixel spans a tiny part of a unit.
    return exact;
}

} // namespace

Placement Placement::lonLat(const GeoProjection& projection, double scale, QPointF origin) {
    Placement placement;
    placement.m_kind = Kind::LonLat;
    placement.m_projection = projection;
    placement.m_scale = scale;
    placement.m_pixelOrigin = origin;
    return placement;
}

// The scale must not be 0, because toFile divides by it.
Placement Placement::plane(QPointF fileOrigin, double scale, QPointF pixelOrigin) {
    Placement placement;
    placement.m_kind = Kind::Plane;
    placement.m_fileOrigin = fileOrigin;
    placement.m_scale = scale;
    placement.m_pixelOrigin = pixelOrigin;
    return placement;
}

Placement Placement::fromText(const QString& definition) {
    const QStringList words = definition.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2 || words.at(1) != Version)
        return {};
    QHash<QString, double> values;
    for (qsizetype i = 2; i < words.size(); ++i) {
        // A word without "=" gives -1 and "=5" gives 0; the test for equals > 0 passes over both.
        // Of two pairs with one name the later counts.
        const qsizetype equals = words.at(i).indexOf(QLatin1Char('='));
        bool ok = false;
        const double value = words.at(i).mid(equals + 1).toDouble(&ok);
        if (equals > 0 && ok && std::isfinite(value))
            values.insert(words.at(i).left(equals), value);
    }
    const auto has = [&values](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (!values.contains(QLatin1String(name)))
                return false;
        return true;
    };
    const auto value = [&values](const char* name) { return values.value(QLatin1String(name)); };
    if (!has({"scale", "px", "py"}) || !(value("scale") > 0))
        return {};
    const QPointF origin(value("px"), value("py"));
    // At a middle latitude of 90 degrees the cosine is 0 and longitudes would have no width to map
    // back from.
    if (words.front() == LonLatWord && has({"west", "north", "middle"}) &&
        std::abs(value("middle")) < 90)
        return lonLat(GeoProjection(value("west"), value("north"), value("middle")), value("scale"),
                      origin);
    if (words.front() == PlaneWord && has({"x0", "y0"}))
        return plane({value("x0"), value("y0")}, value("scale"), origin);
    return {};
}

QString Placement::text() const {
    const QString tail =
        QStringLiteral(" scale=%1 px=%2 py=%3")
            .arg(number(m_scale), number(m_pixelOrigin.x()), number(m_pixelOrigin.y()));
    switch (m_kind) {
    case Kind::Pixels:
        break;
    case Kind::LonLat:
        return QStringLiteral("%1 %2 west=%3 north=%4 middle=%5")
                   .arg(LonLatWord, Version, number(m_projection.west()),
                        number(m_projection.north()), number(m_projection.middle())) +
               tail;
    case Kind::Plane:
        return QStringLiteral("%1 %2 x0=%3 y0=%4")
                   .arg(PlaneWord, Version, number(m_fileOrigin.x()), number(m_fileOrigin.y())) +
               tail;
    }
    return {};
}

QPointF Placement::toCanvas(QPointF file) const {
    switch (m_kind) {
    case Kind::Pixels:
        break;
    case Kind::LonLat:
        return m_pixelOrigin + m_projection.toCanvas(file.x(), file.y()) * m_scale;
    case Kind::Plane:
        // With x0=2, scale=190 and px=20, file x 3 lands at 20 + 190 · 1 = 210.
        return m_pixelOrigin + (file - m_fileOrigin) * m_scale;
    }
    return file;
}

QPointF Placement::toFile(QPointF canvas) const {
    switch (m_kind) {
    case Kind::Pixels:
        break;
    case Kind::LonLat:
        return m_projection.toGeo((canvas - m_pixelOrigin) / m_scale);
    case Kind::Plane:
        return m_fileOrigin + (canvas - m_pixelOrigin) / m_scale;
    }
    return canvas;
}

QPointF Placement::fileCoordinatesOf(QPoint pixel) const {
    const QPointF exact = toFile(QPointF(pixel));
    if (m_kind == Kind::Pixels)
        return exact;
    // Each axis of the file maps onto one axis of the canvas alone.
    const double x = shortestDecimal(exact.x(), [&](double candidate) {
        // The other axis stays at its exact value. With x0=2, scale=190 and px=20, pixel 300 is
        // exactly 3.47368…; 3, 3.5 and 3.47 land on 210, 305 and 299, so 3.474 is the answer.
        return std::round(toCanvas({candidate, exact.y()}).x()) == pixel.x();
    });
    const double y = shortestDecimal(exact.y(), [&](double candidate) {
        return std::round(toCanvas({exact.x(), candidate}).y()) == pixel.y();
    });
    return {x, y};
}
