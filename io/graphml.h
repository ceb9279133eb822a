#pragma once

#include "graphbuilder.h"

class QIODevice;

// GraphML: the keys that this program, networkx, igraph, Gephi and yEd write are understood.
//
// A node's place comes from data keys named x and y, or from a yEd shape's geometry (its centre);
// its name from a key "name" or "label" or a yEd node label; its note from "note", "memo" or
// "description"; the flags from "isbegin" and "isend". An edge's length comes from "length",
// "weight", "len" or "distance", its computed length from "lengthCal". Nodes keep the file's
// order and become P1..Pn; a node without a name is named by its id. An edge is one-way by its
// "directed" attribute or else by the graph's "edgedefault" (see GraphBuilder for a pair given
// both ways). A graph key "lengthFactor" (our own
// export's) tells what the lengths were multiplied by. Coordinates spanning less than
// SmallCoordinateExtent (degrees, say) are scaled to the canvas.

// Reads `fileName`, telling `progress` how far it has come. Throws ImportError naming the line and
// element at fault, ImportCancelled when `progress` cancels.
ImportedGraph readGraphMl(const QString& fileName, const ImportProgress& progress = {});
ImportedGraph readGraphMl(QIODevice& device, const QString& fileName,
                          const ImportProgress& progress = {});

// Writes a project: every point with code (the node id), name (also as its label), note,
// coordinates and flags, every connected edge with both lengths and its note; the factor the
// lengths were stored with, when it is not 1. A project with one-way edges is written as a
// directed graph (edgedefault="directed"), each one-way edge from its first point to its second
// and each two-way edge as two edges, one either way. Throws ExportError.
void writeGraphMl(const ProjectRows& rows, const QString& fileName);
void writeGraphMl(const ProjectRows& rows, QIODevice& device);
