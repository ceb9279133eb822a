#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The graph file formats the program reads and writes: each one's name, the extensions that name
// it and what the file dialogs offer for it. Every list of formats the user sees is made here.
enum class GraphFormat { GraphMl, Csv, GeoJson, Osm };

struct GraphFormatInfo {
    GraphFormat format;
    QString name;           // "GraphML"
    QStringList extensions; // the extensions that name the format, lower case, no dot
    QString importLabel;    // its entry in the import dialog's filter
    QString importPatterns; // the patterns of that entry
    QStringList offered;    // its extensions in the import dialog's first entry
    QString exportLabel;    // its entry in the export dialog's filter; empty: not exported
    QStringList exportedAs; // the extensions an export writes it by, the first one offered
};

// Every format, in the order the dialogs and messages list them.
const std::vector<GraphFormatInfo>& graphFormats();
const GraphFormatInfo& graphFormat(GraphFormat format);

// The format that the file's extension names for reading ("x.osm.pbf" and "x.pbf" are
// OpenStreetMap); nothing for another extension.
std::optional<GraphFormat> formatNamedBy(const QString& fileName);
// The format an export writes to a file of that name; nothing when no format is written so.
std::optional<GraphFormat> exportFormatNamedBy(const QString& fileName);

// The import dialog's filter: every graph file, each format, then all files.
QString importFileFilter();
// The export dialog's filter: each format that is exported.
QString exportFileFilter();
// The formats read, as a list in a sentence: "GraphML、CSV、GeoJSON、OpenStreetMap".
QString importFormatNames();
// The formats written, each with its extension: "GraphML（.graphml）、CSV（.csv）或
// GeoJSON（.geojson）".
QString exportFormatNames();
