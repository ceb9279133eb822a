#pragma once

#include "graphbuilder.h"
#include "graphformats.h"
#include "osm.h"
#include "projectid.h"

#include <QString>
#include <optional>

class Database;

// Import and export of whole projects, the file's format told apart by its extension and its
// content (the formats and their extensions: graphformats.h).

// The format of a file to import, known by its first bytes whatever its name (formatOfContent);
// the extension (.graphml/.xml, .csv/.txt, .geojson/.json, .osm, .osm.pbf/.pbf) only breaks a
// tie: it names the reader of a file whose content shows no format but is of the kind that
// reader reads (XML, JSON, text, binary for .pbf), and keeps a file named for another format from
// being read as CSV. Throws ImportError for an empty file, one that no reader would take, or one
// whose content is not what its extension says.
GraphFormat importFormatOf(const QString& fileName);

// Reads a graph file in any of the formats, laying it out when it has no coordinates, and tells
// `progress` how far it has come; of an OpenStreetMap file the roads that `use` keeps. nullopt
// when `progress` cancels. Throws ImportError.
std::optional<ImportedGraph> readGraphFile(const QString& fileName,
                                           const ImportProgress& progress = {},
                                           RoadUse use = RoadUse::Driving);

// Reads the roads of an OpenStreetMap file, whose graph is made once the use is chosen. nullopt
// when `progress` cancels. Throws ImportError.
std::optional<OsmRoads> readRoadFile(const QString& fileName, const ImportProgress& progress = {});

// Replaces the user project (ProjectId::User) with `graph` in one transaction. Returns false,
// having changed nothing, when `progress` cancels; throws StoreError, having changed nothing, on
// failure.
bool storeImported(Database& db, const ImportedGraph& graph, const CountedProgress& progress = {});

// Makes a new project named `name` holding `graph`, in one transaction. nullopt, having made
// nothing, when `progress` cancels; throws StoreError, having made nothing, on failure.
std::optional<ProjectId> storeImportedAsProject(Database& db, const ImportedGraph& graph,
                                                const QString& name,
                                                const CountedProgress& progress = {});

// What an import left out or changed, for the final message; empty when nothing.
QString importRemarks(const ImportedGraph& graph);

// Writes project `dprid` as GraphML (.graphml, .xml), as CSV (.csv: the points file and its
// edges file beside it) or as GeoJSON (.geojson, .json: the lines and the points file beside
// them), by the file's extension; an imported project with the coordinates its file had. GraphML
// and GeoJSON tell the factor its lengths were stored with, CSV and GeoJSON write the lengths in
// the file's own units. Throws ExportError, StoreError.
void exportProject(Database& db, ProjectId dprid, const QString& fileName);
