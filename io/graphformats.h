#pragma once

#include <QByteArray>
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
// How many of a file's first bytes formatOfContent() looks at.
inline constexpr qsizetype ContentHeadSize = 64 * 1024;

// The format that a file's first bytes show, whatever its name: an XML root element <graphml>
// (GraphML) or <osm> (OpenStreetMap), a JSON object whose "type" is a GeoJSON one
// (FeatureCollection, Feature or a geometry), an OpenStreetMap PBF file's first block
// ("OSMHeader"), or else text whose first line holds a comma, semicolon or tab (CSV); nothing
// for any other content. A byte-order mark and leading blanks are passed over.
std::optional<GraphFormat> formatOfContent(const QByteArray& head);

// Whether the first bytes are those of an OpenStreetMap PBF file: the length of its first block's
// header, then that header naming the block "OSMHeader".
bool isOsmPbf(const QByteArray& head);

// Whether the first bytes are binary (NUL or other control characters), not text.
bool looksBinary(const QByteArray& head);

// The name of the root element of XML that `head` begins (past a declaration, comments and a
// document type); empty when it does not begin XML.
QString xmlRootElement(const QByteArray& head);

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
