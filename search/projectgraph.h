#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

class Database;

// The current project's graph held in memory for the in-memory shortest-path algorithms.
//
// Its points are the project's points in store order (a code that comes again is the first
// one's); its edges are the project's connected edges whose length in the chosen column is not
// NULL, between two of those points: two-way, or one-way from `a` to `b`. Of several two-way
// edges joining the same two points only the shortest is kept (the first of equal ones), in the
// place of the first of them; likewise of several one-way edges from one point to another.
struct ProjectGraph {
    struct Edge {
        int a = 0; // point index of `pcode1`
        int b = 0; // point index of `pcode2`
        qint64 length = 0;
        QString ecode;
        bool oneway = false; // walked only from `a` to `b`

        int other(int point) const { return point == a ? b : a; }
    };

    QStringList codes;          // point index -> point code
    std::vector<QPoint> places; // point index -> (Px, Py); NULL reads 0
    std::vector<Edge> edges;
    // Some edge is one-way: the algorithms walk the graph as a directed one (a two-way edge as
    // two arcs). Without one the graph is undirected, as it always was.
    bool directed = false;

    int pointCount() const { return int(codes.size()); }
    // The index of the point `code`, or -1 when the project has none.
    int indexOf(const QString& code) const;

    // Makes room for `points` points and `edgeCount` edges.
    void reserve(int points, int edgeCount);
    // Adds a point; a code already present keeps its first index, which is returned.
    int addPoint(const QString& code, QPoint place);
    // Adds an edge between two point indices, or shortens the one already joining them the same
    // way (two-way, or one-way from `a` to `b`).
    void addEdge(int a, int b, qint64 length, const QString& ecode, bool oneway = false);

private:
    // The standard hash of the code's characters: several times cheaper than Qt's seeded one,
    // which a large project's read feels.
    struct CodeHash {
        size_t operator()(const QString& code) const noexcept {
            return std::hash<std::u16string_view>()(std::u16string_view(
                reinterpret_cast<const char16_t*>(code.utf16()), size_t(code.size())));
        }
    };
    std::unordered_map<QString, int, CodeHash> m_index;
    QHash<quint64, int> m_pairs; // (smaller, larger) point index -> two-way edge index
    QHash<quint64, int> m_arcs;  // (from, to) point index -> one-way edge index
};

// Reads the project `dprid` with the lengths of `mode` (the computed lengths must have been
// brought up to date before). Edges naming a point the project
// lacks are left out. Throws StoreError.
ProjectGraph readProjectGraph(Database& db, ProjectId dprid, LengthMode mode);

// Whether `to` can be reached from `from` over the project's connected edges, whatever their
// lengths, NULL among them, a one-way edge only from its first end. Throws StoreError.
bool reachableOverConnectedEdges(Database& db, ProjectId dprid, const QString& from,
                                 const QString& to);
