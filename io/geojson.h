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
// Our own export (a top-level member "lumbrel") is read as the project it was written from.
// Throws ImportError, ImportCancelled when `progress` cancels.
ImportedGraph readGeoJson(const QString& fileName, const ImportProgress& progress = {});
ImportedGraph readGeoJson(const QByteArray& content, const QString& fileName,
                          const ImportProgress& progress = {});

// Writes a project so that GIS tools show it: every point as a Point feature (code, name, memo,
// flags), every connected edge as a LineString feature from its first point through its bends to
// its second (code, the codes of its ends, length, lengthCal, memo). The canvas is laid about
// longitude 0 on the equator, a pixel a metre east and south, where degrees measure the same
// both ways. The factor the lengths were stored with is kept in a member of our own, so that an
// import gives the same project back. Throws ExportError.
void writeGeoJson(const ProjectRows& rows, const QString& fileName);
void writeGeoJson(const ProjectRows& rows, QIODevice& device);
