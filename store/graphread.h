#pragma once

#include "lengthmode.h"
#include "projectid.h"

#include <QByteArrayView>
#include <QString>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class Database;

// A project's graph read as plain rows, for the algorithms that hold it in memory. Read from a
// file through the engine's own interface, row by row, and from a server as one packed text per
// table: both several times faster than a row of QVariants per step, which is what a large
// project's read costs otherwise. Each throws StoreError when the store fails.

// A point of the project.
struct GraphPoint {
    QString code;
    int x = 0; // Px; NULL reads 0
    int y = 0; // Py; NULL reads 0
};

// A connected edge; `first` and `second` index the points read, each the first point (in id
// order) bearing the edge's `Pcode1` or `Pcode2`.
struct GraphEdge {
    int first = 0;
    int second = 0;
    qint64 length = 0;
    QString ecode;
    bool oneway = false; // walked only from `first` to `second`
};

struct GraphRows {
    std::vector<GraphPoint> points; // in id order, a code that comes again included
    std::vector<GraphEdge> edges;   // in id order
};

// The points of project `dprid` and its connected edges whose length of `mode` is not NULL, both
// in id order. An edge
// naming a code that no point of the project bears is left out.
GraphRows readGraphRows(Database& db, ProjectId dprid, LengthMode mode);

// The ends of a project's connected edges, whatever their lengths, as numbers: the codes are
// numbered 0, 1, ... as they first appear.
struct EdgeEnds {
    int pointCount = 0; // the codes numbered
    std::vector<std::pair<int, int>> pairs;
    std::vector<bool> oneway; // by pair: walked only from its first code to its second
    bool anyOneway = false;
    int from = -1; // the number of the code `from` asked for; -1 when no edge names it
    int to = -1;   // likewise for `to`
};

// The connected edges of project `dprid`, NULL lengths among them, and the numbers of the two
// codes `from` and `to`.
EdgeEnds readConnectedEdgeEnds(Database& db, ProjectId dprid, const QString& from,
                               const QString& to);

// The point indexes by code (UTF-8 as stored), each code its first point's, looked up without a
// copy: for the engines' reads of a graph. The standard hash of a byte string is several times
// cheaper than Qt's seeded one, which a large project's read feels.
class CodeIndex {
public:
    explicit CodeIndex(size_t codes) { m_index.reserve(codes); }
    // Numbers `code` `point`, unless an earlier point bears it.
    void add(QByteArrayView code, int point) {
        m_index.try_emplace(std::string(code.data(), size_t(code.size())), point);
    }
    // The point of `code`, -1 when no point bears it.
    int find(QByteArrayView code) const {
        const auto found = m_index.find(std::string_view(code.data(), size_t(code.size())));
        return found != m_index.end() ? found->second : -1;
    }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>()(text);
        }
    };
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_index;
};
