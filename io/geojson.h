#pragma once

#include "graphbuilder.h"

#include <QByteArray>

// A road network in GeoJSON: LineString and MultiLineString features (in a FeatureCollection, a
// lone Feature or a bare geometry); other geometries are passed over.
//
// Every junction, where roads meet or end, becomes a point, in the order in which the roads first
// reach it; every stretch of road between two junctions a connected edge whose hand-entered length
// is its length along the road in metres (on the sphere). A stretch that would lead from a
// junction back to itself is cut at two of its vertices (at one when it has only one), which
// become junctions too. Longitude and latitude are projected to pixels at one pixel a metre
// (equirectangular about the network's middle latitude), the network's north-west corner at the
// origin. A road's "name" property becomes the note of its edges.
// Throws ImportError, ImportCancelled when `progress` cancels.
ImportedGraph readGeoJson(const QString& fileName, const ImportProgress& progress = {});
ImportedGraph readGeoJson(const QByteArray& content, const QString& fileName,
                          const ImportProgress& progress = {});
