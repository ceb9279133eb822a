#pragma once

#include <QByteArray>
#include <QtGlobal>

// A seeded road-like city grid as GeoJSON: `side` streets west to east and `side` south to north,
// about 85 m apart, crossing at junctions, each block's stretch bent a little by a middle vertex,
// and about one stretch in thirty missing, so that some streets end in dead ends. 168 streets a
// way give a city of about 28,000 junctions, 56,000 stretches and 14 km a side.
QByteArray roadGridGeoJson(int side, quint32 seed);

inline constexpr int CitySide = 168;

// A seeded street grid as OpenStreetMap XML, OsmGridSide streets each way about 85 m apart,
// crossing at jittered junctions, a bend node halfway along each block: 102,305 nodes. Every
// fourth south-north street is a footway, every tenth west-east street a one-way primary road,
// the others residential; each way is named "街道N", N its way id, the west-east streets first.
QByteArray roadGridOsm();

inline constexpr int OsmGridSide = 185;
