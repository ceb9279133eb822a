#pragma once

#include "graphbuilder.h"

#include <QByteArray>

class QIODevice;

// A road network in GeoJSON: LineString and MultiLineString features (in a FeatureCollection, a
// lone Feature or a bare geometry); other geometries are passed over.
//
// Every junction, where roads meet or end, becomes a point, in the order in which the roads first
// reach it; every stretch of road between two junctions a connected edge whose hand-entered length
// is its length along the road in metres (on the sphere). A stretch that would lead from a
// junction back to itself is cut at two of its vertices (at one when it has only one), which
// become junctions too. Longitude and latitude are projected to pixels at one pixel a metre
// (equirectangular about the network's middle latitude, GeoProjection), the network's north-west
// corner at the origin. A stretch keeps the vertices between its junctions as its bends. A road's
// "name" property becomes the note of its edges. A position outside longitude [-180, 180] and
// latitude [-90, 90] cuts its road there; the graph tells how many roads that dropped or cut
// (ImportedGraph::roadFaults), and a file none of whose roads remains is refused with that count.
//
// The graph's placement is the projection (Placement::lonLat). Our own export (a top-level member
// "lumbrel") is read as the project it was written from, with the file of its points beside it;
// without that file its lines are read as roads.
// Throws ImportError, ImportCancelled when `progress` cancels.
ImportedGraph readGeoJson(const QString& fileName, const ImportProgress& progress = {});
ImportedGraph readGeoJson(const QByteArray& content, const QString& fileName,
                          const ImportProgress& progress = {});

// The file of points that belongs to a file of lines: "roads.geojson" -> "roads_points.geojson".
QString geoJsonPointsFileFor(const QString& linesFile);

// Writes a project so that GIS tools show it, as two layers: every connected edge as a
// LineString feature in `fileName`, from its first point through its bends to its second (code,
// the codes of its ends, length in the file's own units, lengthCal, memo), and every point as a
// Point feature in the file geoJsonPointsFileFor names beside it (code, name, memo, flags). A
// project on the earth is written in longitude and latitude where it lies; any other is laid
// about longitude 0 on the equator, a pixel a metre east and south. The factor the lengths are
// stored with and the placement are kept in a member of our own, so that an import gives the
// same project back. Both files are written whole or neither. Throws ExportError.
void writeGeoJson(const ProjectRows& rows, const QString& fileName);
void writeGeoJson(const ProjectRows& rows, QIODevice& lines, QIODevice& points);
