#pragma once

#include "projectid.h"

#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <vector>

class Database;

// The bends of edges that follow a way between their points (roads), in canvas pixels from the
// edge's first point to its second, kept by edge id in a table of our own (`edgebends`); an
// edge without a row is straight. Rows follow their edge's id, which the store never gives
// again, so an edge deleted and brought back by an undo finds its bends again.

// The bends as the table keeps them: "x,y x,y ..."; empty for none.
QString bendsText(const std::vector<QPoint>& bends);
// The bends of such a text; what does not read as a pair of whole numbers is passed over.
std::vector<QPoint> bendsFromText(const QString& text);

// Forgets the bends of every edge of project `dprid`, in the caller's transaction. Throws
// StoreError.
void clearEdgeBends(Database& db, ProjectId dprid);

// Gives the edges of project `to`, copied in id order from those of project `from`, the bends of
// their originals, in the caller's transaction. Throws StoreError.
void copyEdgeBends(Database& db, ProjectId from, ProjectId to);

// Keeps the bends of edges as they are stored, one after another, in the caller's transaction.
class EdgeBendsWriter {
public:
    EdgeBendsWriter(Database& db, ProjectId dprid);
    // Keeps `bends` for the edge of id `edgeId`; nothing for a straight edge. Throws StoreError.
    void write(qint64 edgeId, const std::vector<QPoint>& bends);

private:
    Database& m_db;
    ProjectId m_dprid;
};

// The bends of the edge of id `edgeId`; empty when it has none. Throws StoreError.
std::vector<QPoint> edgeBendsOf(Database& db, qint64 edgeId);
