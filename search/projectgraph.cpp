#include "projectgraph.h"

#include "database.h"
#include "enginehandle.h"
#include "storeerror.h"

#include <algorithm>
#include <boost/pending/disjoint_sets.hpp>
#include <sqlite3.h>
#include <utility>

namespace {

// A statement on the store's own SQLite connection, stepped row by row through SQLite's API:
// several times faster than a row of QVariants per step, which is what a large project's read
// costs otherwise. The store is SQLite (Qt's QSQLITE driver); its handle is the connection's.
class RawStatement {
public:
    RawStatement(Database& db, const QString& sql, const QList<int>& values) {
        m_db = engineHandle(db);
        if (!m_db)
            throw StoreError(QStringLiteral("图的读取需要SQLite数据库。"));
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, nullptr) !=
            SQLITE_OK)
            fail();
        for (int i = 0; i < values.size(); ++i)
            if (sqlite3_bind_int(m_statement, i + 1, values[i]) != SQLITE_OK)
                fail();
    }
    ~RawStatement() { sqlite3_finalize(m_statement); }
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;

    bool next() {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail();
        return false;
    }
    // The column's text as UTF-8, valid until the next step; NULL reads empty.
    QByteArrayView bytes(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(text, text ? sqlite3_column_bytes(m_statement, column) : 0);
    }
    QString text(int column) const { return QString::fromUtf8(bytes(column)); }
    qint64 integer(int column) const { return sqlite3_column_int64(m_statement, column); }

private:
    [[noreturn]] void fail() const { throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

} // namespace

int ProjectGraph::addPoint(const QString& code, QPoint place) {
    const auto found = m_index.constFind(code);
    if (found != m_index.constEnd())
        return *found;
    const int index = int(codes.size());
    m_index.insert(code, index);
    codes << code;
    places.push_back(place);
    return index;
}

void ProjectGraph::addEdge(int a, int b, qint64 length, const QString& ecode) {
    const auto [low, high] = std::minmax(a, b);
    const quint64 pair = (quint64(quint32(low)) << 32) | quint32(high);
    const auto found = m_pairs.constFind(pair);
    if (found == m_pairs.constEnd()) {
        m_pairs.insert(pair, int(edges.size()));
        edges.push_back({a, b, length, ecode});
    } else if (length < edges[*found].length) {
        edges[*found] = {a, b, length, ecode};
    }
}

ProjectGraph readProjectGraph(Database& db, const QString& dprid, const QString& lengthColumn) {
    if (lengthColumn != QLatin1String("length") && lengthColumn != QLatin1String("lengthCal"))
        throw CommandError(QStringLiteral("未知的边长列：%1").arg(lengthColumn));
    const int project = dprid.toInt();
    ProjectGraph graph;

    // In id order, by a scan of the table: the unary plus keeps the engine off the partial
    // indexes, whose rows would come back in another order, each fetched from the table and
    // then sorted, four times slower.
    RawStatement points(db,
                        QStringLiteral("select Pcode, Px, Py from points where +dprid=?"
                                       " order by id"),
                        {project});
    QHash<QByteArray, int> byCode; // the codes as stored, for the edges' look-ups
    byCode.reserve(4096);
    while (points.next()) {
        const QByteArrayView code = points.bytes(0);
        const int index = graph.addPoint(QString::fromUtf8(code),
                                         QPoint(int(points.integer(1)), int(points.integer(2))));
        byCode.insert(code.toByteArray(), index);
    }

    // The column name comes from the fixed pair checked above, never from input.
    RawStatement edges(db,
                       QStringLiteral("select Ecode, Pcode1, Pcode2, %1 from edges"
                                      " where +dprid=? and Relation=TRUE and %1 is not null"
                                      " order by id")
                           .arg(lengthColumn),
                       {project});
    while (edges.next()) {
        const QByteArrayView pcode1 = edges.bytes(1);
        const int a = byCode.value(QByteArray::fromRawData(pcode1.data(), pcode1.size()), -1);
        const QByteArrayView pcode2 = edges.bytes(2);
        const int b = byCode.value(QByteArray::fromRawData(pcode2.data(), pcode2.size()), -1);
        if (a < 0 || b < 0)
            continue;
        graph.addEdge(a, b, edges.integer(3), edges.text(0));
    }
    return graph;
}

bool reachableOverConnectedEdges(Database& db, const QString& dprid, const QString& from,
                                 const QString& to) {
    if (from == to)
        return true;
    RawStatement edges(db,
                       QStringLiteral("select Pcode1, Pcode2 from edges where +dprid=? and"
                                      " Relation=TRUE"),
                       {dprid.toInt()});
    QHash<QByteArray, int> index;
    std::vector<std::pair<int, int>> pairs;
    auto indexOf = [&index](QByteArrayView code) {
        const QByteArray key = code.toByteArray();
        const auto found = index.constFind(key);
        return found != index.constEnd() ? *found : *index.insert(key, int(index.size()));
    };
    while (edges.next())
        pairs.emplace_back(indexOf(edges.bytes(0)), indexOf(edges.bytes(1)));
    const int a = index.value(from.toUtf8(), -1);
    const int b = index.value(to.toUtf8(), -1);
    if (a < 0 || b < 0)
        return false;
    boost::disjoint_sets_with_storage<> parts(index.size());
    for (const auto& [p, q] : pairs)
        parts.union_set(p, q);
    return parts.find_set(a) == parts.find_set(b);
}
