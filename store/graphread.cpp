#include "graphread.h"

#include "database.h"
#include "enginehandle.h"
#include "packedrows.h"
#include "storeerror.h"

#include <QByteArray>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <deque>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// A statement on the store's own connection, stepped row by row: on SQLite through the engine's
// API on the connection's handle, on a server through the driver, its rows read forward only.
class RawStatement {
public:
    RawStatement(Database& db, const QString& sql, const QList<int>& values) {
        m_db = engineHandle(db);
        if (!m_db) {
            m_query.emplace(db.prepared(sql));
            QVariantList bound;
            for (int value : values)
                bound << value;
            Database::run(*m_query, bound);
            return;
        }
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
        if (m_query) {
            m_texts.clear();
            if (m_query->next())
                return true;
            if (m_query->lastError().isValid())
                throw StoreError(m_query->lastError());
            return false;
        }
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail();
        return false;
    }
    // The column's text as UTF-8, valid until the next step; NULL reads empty.
    QByteArrayView bytes(int column) const {
        if (m_query)
            return m_texts.emplace_back(m_query->value(column).toString().toUtf8());
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QByteArrayView(text, text ? sqlite3_column_bytes(m_statement, column) : 0);
    }
    QString text(int column) const { return QString::fromUtf8(bytes(column)); }
    qint64 integer(int column) const {
        return m_query ? m_query->value(column).toLongLong()
                       : sqlite3_column_int64(m_statement, column);
    }

private:
    [[noreturn]] void fail() const { throw StoreError(QString::fromUtf8(sqlite3_errmsg(m_db))); }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
    std::optional<QSqlQuery> m_query;       // on a server
    mutable std::deque<QByteArray> m_texts; // the row's texts handed out, until the next row
};

// The point indexes by code (UTF-8 as stored), each code its first point's; looked up without a
// copy. The standard hash of a byte string is several times cheaper than Qt's seeded one, which
// a large project's read feels.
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

// readGraphRows() on a server: both tables in one statement, each packed into one text (see
// PackedRows) in id order. Through the driver every value of every row would otherwise be
// fetched, converted and handed over on its own, which costs the client several times what the
// server spends on the whole read. NULL codes read empty and NULL coordinates 0, as row by row.
GraphRows readServerGraphRows(Database& db, ProjectId dprid, LengthMode mode) {
    QSqlQuery query = db.prepared(
        QStringLiteral(
            "select (select string_agg(coalesce(Px,0) || ',' || coalesce(Py,0) || ','"
            " || length(coalesce(Pcode,'')) || ':' || coalesce(Pcode,''), '' order by id)"
            " from points where dprid=?),"
            " (select string_agg(%1 || ',' || length(coalesce(Pcode1,'')) || ','"
            " || length(coalesce(Pcode2,'')) || ',' || length(coalesce(Ecode,'')) || ':'"
            " || coalesce(Pcode1,'') || coalesce(Pcode2,'') || coalesce(Ecode,''), '' order by id)"
            " from edges where dprid=? and Relation=TRUE and %1 is not null)")
            .arg(lengthColumn(mode)));
    Database::run(query, {dprid.value(), dprid.value()});
    if (!query.next())
        throw StoreError(query.lastError());
    PackedRows points(query.value(0).toString().toUtf8());
    PackedRows edges(query.value(1).toString().toUtf8());
    query.finish();

    GraphRows rows;
    std::vector<QByteArrayView> codes; // point index -> code, inside `points`
    while (!points.atEnd()) {
        const int x = int(points.number());
        const int y = int(points.number());
        const QByteArrayView code = points.text(points.number());
        codes.push_back(code);
        rows.points.push_back({QString::fromUtf8(code), x, y});
    }
    // A code that comes again stands for its first point.
    CodeIndex byCode(codes.size());
    for (size_t i = 0; i < codes.size(); ++i)
        byCode.add(codes[i], int(i));
    while (!edges.atEnd()) {
        const qint64 length = edges.number();
        const qint64 size1 = edges.number();
        const qint64 size2 = edges.number();
        const qint64 sizeE = edges.number();
        const int first = byCode.find(edges.text(size1));
        const int second = byCode.find(edges.text(size2));
        const QByteArrayView ecode = edges.text(sizeE);
        if (first >= 0 && second >= 0)
            rows.edges.push_back({first, second, length, QString::fromUtf8(ecode)});
    }
    return rows;
}

} // namespace

GraphRows readGraphRows(Database& db, ProjectId dprid, LengthMode mode) {
    if (db.dialect() == Database::Dialect::Postgres)
        return readServerGraphRows(db, dprid, mode);
    GraphRows rows;

    // In id order, by a scan of the table: the unary plus keeps the engine off the partial
    // indexes, whose rows would come back in another order, each fetched from the table and
    // then sorted, four times slower.
    RawStatement points(db,
                        QStringLiteral("select Pcode, Px, Py from points where +dprid=?"
                                       " order by id"),
                        {dprid.value()});
    CodeIndex byCode(4096);
    while (points.next()) {
        const QByteArrayView code = points.bytes(0);
        // A code that comes again stands for its first point.
        byCode.add(code, int(rows.points.size()));
        rows.points.push_back(
            {QString::fromUtf8(code), int(points.integer(1)), int(points.integer(2))});
    }

    RawStatement edges(db,
                       QStringLiteral("select Ecode, Pcode1, Pcode2, %1 from edges"
                                      " where +dprid=? and Relation=TRUE and %1 is not null"
                                      " order by id")
                           .arg(lengthColumn(mode)),
                       {dprid.value()});
    while (edges.next()) {
        const int first = byCode.find(edges.bytes(1));
        const int second = byCode.find(edges.bytes(2));
        if (first < 0 || second < 0)
            continue;
        rows.edges.push_back({first, second, edges.integer(3), edges.text(0)});
    }
    return rows;
}

EdgeEnds readConnectedEdgeEnds(Database& db, ProjectId dprid, const QString& from,
                               const QString& to) {
    RawStatement edges(db,
                       QStringLiteral("select Pcode1, Pcode2 from edges where +dprid=? and"
                                      " Relation=TRUE"),
                       {dprid.value()});
    QHash<QByteArray, int> index;
    EdgeEnds ends;
    auto numberOf = [&index](QByteArrayView code) {
        const QByteArray key = code.toByteArray();
        const auto found = index.constFind(key);
        return found != index.constEnd() ? *found : *index.insert(key, int(index.size()));
    };
    while (edges.next()) {
        const int a = numberOf(edges.bytes(0));
        const int b = numberOf(edges.bytes(1));
        ends.pairs.emplace_back(a, b);
    }
    ends.pointCount = int(index.size());
    ends.from = index.value(from.toUtf8(), -1);
    ends.to = index.value(to.toUtf8(), -1);
    return ends;
}
