#pragma once

#include "projectrows.h"
#include "roadfaults.h"

#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// A graph read from a file, ready to replace a project, with what was left out on the way.
struct ImportedGraph {
    ProjectRows rows;
    // Further edges between the same two points the same way (or the both ways a two-way edge
    // already serves); the shortest was kept.
    int duplicatePairs = 0;
    int selfLoops = 0;   // edges from a point to itself, left out
    int oneWayEdges = 0; // one-way edges stored: the file gave them one way only
    // Pairs the file joins both ways with different lengths: stored as two one-way edges.
    int differingTwoWayPairs = 0;

    // The lengths as the file means them, one per edge of `rows` (NaN where the edge has none).
    // The stored length of an edge is its file length times `rows.lengthFactor`, rounded.
    std::vector<double> fileLengths;
    // What the file's coordinates were multiplied by to fill the canvas (1: kept as they were).
    double coordinateScale = 1;
    // The file's coordinates were longitude and latitude, projected north up at `metresPerPixel`
    // (1, or a power of ten when the network is too wide for the canvas to show whole).
    bool degrees = false;
    double metresPerPixel = 1;
    // The factor the file's own writing of its lengths tells (every length with the same number
    // of decimals, as our CSV export writes them: 10^decimals); 1 when it tells none.
    int writtenLengthFactor = 1;
    QString encoding;      // of a text file read in another encoding than UTF-8, else empty
    RoadFaults roadFaults; // of a road network: roads dropped or cut at unusable nodes
};

// True when some length of `graph` is not a whole number, or the file writes its lengths with
// decimals: storing them as they stand would round them, or lose the file's unit.
bool hasFractionalLengths(const ImportedGraph& graph);
// The unit factors offered for the lengths: 1, 10, 100, ... 10^9.
QList<int> lengthFactors();
// The factor the file's writing tells (writtenLengthFactor) when every length fits at it; else
// the smallest factor of lengthFactors() that keeps every stored length within 0.5 % of the file
// length times that factor; the largest one the lengths still fit at when none does.
int suggestedLengthFactor(const ImportedGraph& graph);
// Stores `graph`'s lengths as its file lengths times `factor`, rounded. Throws ImportError naming
// `fileName` when a length would not fit a 32-bit integer, leaving `graph` as it was.
void applyLengthFactor(ImportedGraph& graph, int factor, const QString& fileName);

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

// Coordinates spanning less than this either way are scaled to the canvas.
inline constexpr double SmallCoordinateExtent = 100;
// The widest a network given in degrees is drawn, in pixels: about what the canvas shows whole at
// its smallest zoom.
inline constexpr double DegreesExtent = 50'000;

// Collects the points and edges that a reader finds and checks them against the store's rules.
//
// Points keep the order in which they are added; each two-way edge is stored with its smaller
// index first, each one-way edge from its tail. Of several edges between the same pair the same
// way the shortest stays (an edge without a length counts as the longest). Directed edges between
// a pair settle as the shortest way each direction has, two-way edges counting for both: one
// two-way edge when both directions come to the same length (A→B and B→A alike, say), else a
// one-way edge for each direction that has any. Coordinates are rounded to whole pixels. When no
// point has coordinates, the graph is laid out by force direction on a canvas of about 800 x 550
// pixels (larger for a large graph); when only some have, the first without is an error.
// Coordinates that are longitude and latitude (setDegrees) are projected as GeoProjection does,
// north up, a pixel a metre (a pixel ten, a hundred ... metres when the network spans more than
// DegreesExtent metres). When the reader asks for it (fitSmallExtent), other
// coordinates spanning less than SmallCoordinateExtent either way (degrees, or metres of a small
// plan) are scaled into the same canvas, keeping their proportions. Edges without a computed length
// get the truncated distance between their points. The graph's placement (ProjectRows::placement)
// tells how the pixels map back to the file's coordinates when they are not the same.
class GraphBuilder {
public:
    explicit GraphBuilder(QString fileName);

    // `where` names the place in the file for messages ("第 3 行", "元素 <node id="a">" ...).
    // Coordinates may be missing (nullopt). Throws ImportError for coordinates out of range.
    int addPoint(PointRow point, std::optional<double> x, std::optional<double> y,
                 const QString& where);
    // Points are given by index. A negative length is an error. `length` is the file's value,
    // which may be fractional; a `directed` edge leads from `a` to `b` only. `bends`
    // are the places the edge passes between `a` and `b`, in the file's coordinates, in that
    // order; they are rounded (or scaled) as the points are.
    void addEdge(int a, int b, const QVariant& length, const QVariant& lengthCal,
                 const QString& memo, const QString& where, bool directed = false,
                 std::vector<QPointF> bends = {});

    // The factor the file's lengths were written with (our own export writes it): the file
    // lengths are its values divided by it.
    void setFileLengthFactor(int factor) { m_fileFactor = factor; }
    // The factor the lengths are stored with, when the file's values are its own lengths (our
    // own GeoJSON export writes them so, with the factor beside them); else the file's factor.
    void setStoredLengthFactor(int factor) { m_storedFactor = factor; }
    // Scales coordinates of a small extent to the canvas.
    void setFitSmallExtent(bool fit) { m_fitSmallExtent = fit; }
    // The coordinates are longitude (x) and latitude (y), in degrees.
    void setDegrees(bool degrees) { m_degrees = degrees; }

    int pointCount() const { return static_cast<int>(m_graph.rows.points.size()); }

    // Throws ImportError for an empty graph or missing coordinates, ImportCancelled when
    // `progress` cancels the layout.
    ImportedGraph finish(const ImportProgress& progress = {});

private:
    void fitSmallExtent();
    void projectDegrees();

    QString m_fileName;
    ImportedGraph m_graph;
    qsizetype m_placed = 0;       // points with coordinates
    QString m_firstUnplacedWhere; // of the first point without, when there is one
    bool m_anyUnplaced = false;
    // The edges read so far between each pair (a << 32 | b, a < b), by index in rows.edges: the
    // two-way one, the one-way one from a to b, the one-way one from b to a; -1 for none.
    struct PairEdges {
        int twoWay = -1;
        int forward = -1;
        int backward = -1;
    };
    QHash<quint64, PairEdges> m_edgeOf;
    std::vector<QPointF> m_places; // the file's coordinates of each point, before rounding
    std::vector<std::vector<QPointF>> m_bends; // each edge's bends in the file's coordinates
    int m_fileFactor = 1;
    int m_storedFactor = 0; // 0: the file's factor
    bool m_fitSmallExtent = false;
    bool m_degrees = false;
    bool m_anyDirected = false;

    // Settles the pairs given in more than one way (see the class) and drops the edges that
    // settling leaves out.
    void settlePairs();
    // Turns edge `at` round: its ends swapped and its bends reversed.
    void reverseEdge(size_t at);
};

// Parses a length: a number of at least 0 that fits a 32-bit integer once rounded, as a double;
// null for empty text. Throws ImportError naming `where` when the text is not such a number.
QVariant parseLength(const QString& text, const QString& fileName, const QString& where);
// Parses a coordinate; nullopt for empty text. Throws ImportError when it is not a number.
std::optional<double> parseCoordinate(const QString& text, const QString& fileName,
                                      const QString& where);
