#pragma once

#include "projectrows.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// A graph read from a file, ready to replace a project, with what was left out on the way.
struct ImportedGraph {
    ProjectRows rows;
    int duplicatePairs = 0; // further edges between the same two points; the shortest was kept
    int selfLoops = 0;      // edges from a point to itself, left out
    QString encoding;       // of a text file read in another encoding than UTF-8, else empty
};

// What a long import is doing: reading the file (done and total in bytes or characters) or
// laying out a graph without coordinates (in rounds).
enum class ImportStage { Reading, Layout };
// Hears how far an import has come; returns false to cancel it.
using ImportProgress = std::function<bool(ImportStage stage, qint64 done, qint64 total)>;

// Thrown through a reader when its progress callback cancels; readGraphFile turns it into no
// result.
struct ImportCancelled {};

// Tells `progress` how far reading has come. Throws ImportCancelled when it cancels.
void reportReading(const ImportProgress& progress, qint64 done, qint64 total);

// Collects the points and edges that a reader finds and checks them against the store's rules.
//
// Points keep the order in which they are added; each edge is stored with its smaller index
// first. Of several edges between the same pair the shortest stays (an edge without a length
// counts as the longest). Coordinates are rounded to whole pixels. When no point has coordinates,
// the graph is laid out by force direction on a canvas of about 800 x 550 pixels (larger for a
// large graph); when only some
// have, the first without is an error. Edges without a computed length get the truncated distance
// between their points.
class GraphBuilder {
public:
    explicit GraphBuilder(QString fileName);

    // `where` names the place in the file for messages ("第 3 行", "元素 <node id="a">" ...).
    // Coordinates may be missing (nullopt). Throws ImportError for coordinates out of range.
    int addPoint(PointRow point, std::optional<double> x, std::optional<double> y,
                 const QString& where);
    // Points are given by index. A negative length is an error.
    void addEdge(int a, int b, const QVariant& length, const QVariant& lengthCal,
                 const QString& memo, const QString& where);

    int pointCount() const { return static_cast<int>(m_graph.rows.points.size()); }

    // Throws ImportError for an empty graph or missing coordinates, ImportCancelled when
    // `progress` cancels the layout.
    ImportedGraph finish(const ImportProgress& progress = {});

private:
    QString m_fileName;
    ImportedGraph m_graph;
    qsizetype m_placed = 0;       // points with coordinates
    QString m_firstUnplacedWhere; // of the first point without, when there is one
    bool m_anyUnplaced = false;
    QHash<quint64, int> m_edgeOf; // (a << 32 | b) -> index in rows.edges
};

// Parses a length: a number of at least 0, rounded to whole units; null for empty text.
// Throws ImportError naming `where` when the text is not such a number.
QVariant parseLength(const QString& text, const QString& fileName, const QString& where);
// Parses a coordinate; nullopt for empty text. Throws ImportError when it is not a number.
std::optional<double> parseCoordinate(const QString& text, const QString& fileName,
                                      const QString& where);
