#pragma once

#include <QString>
#include <QStringList>

class Database;

// The texts of the connectivity check's and the wave's statements, one set per engine. Both sets
// are written out whole in wavesql.cpp, the file engine's beside the server's in the same field
// order, so that the two spellings of a statement are read together. A text an engine has no use
// for is empty there. The positional values each statement binds are the same on both engines
// unless the field says otherwise.
struct WaveSql {
    // --- The connectivity check's scratch table `islink`.
    QString clearIslink;
    QString touchingPoint;   // (pcode, pcode): the rows naming the point at either end
    QString flood;           // (code, beginCode, beginCode)
    QString fillCollapsed;   // (beginCode, dprid, dprid, beginCode, beginCode, dprid)
    QString connectedEdgeAt; // (dprid, pcode, dprid, pcode), one column `touched`

    // --- Once a search, before the iterations.
    QString holdRows;          // takes the row locks of every point and edge (server only)
    QStringList frontierTable; // makes and empties the frontier's own table (server only)
    QString resetPoints;
    QString resetEdges;
    // %1 is the length column copied. The server's also resets the edges' status in the same
    // write; the file's copies the lengths alone.
    QString copyLengths;
    QString copyLengthsOnly; // %1 as above: the lengths alone, on a server too
    QString clearPath;

    // --- Each iteration.
    QString arrivals;       // file: (dprid, dprid); server: (dprid). Columns id, ecode, pcode1,
                            // pcode2, lengthDy
    QString reach;          // (dprid, pcode)
    QString addPathRow;     // (pcode, subpcode, ecode)
    QString incidentFirst;  // (clock, clock, dprid, pcode); on a server answers the count
    QString incidentSecond; // (clock, clock, dprid, pcode, pcode); as above
    QString leave;          // (clock, id); as above

    // --- When the iterations end.
    QString settle;   // (clock, dprid)
    QString endRoute; // (previous, lastEdge, endCode)

    // --- The iterations run by the server's own function (server only).
    QString iterations; // (dprid, endCode, clock, limit)

    // --- What a recording reads after each point reached: the frontier edges at the point.
    // File: ?1 dprid, ?2 pcode (numbered). Server: (dprid, pcode, dprid, pcode, pcode).
    // Columns id, firstEnd (1/0), lengthDy, the far end.
    QString joined;

    static const WaveSql& sqlite();
    static const WaveSql& postgres();
};

// The texts of the engine `db` runs on.
// (One branch on the engine: moves into the store's engine interface.)
const WaveSql& waveSqlOf(const Database& db);
