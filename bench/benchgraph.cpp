#include "benchgraph.h"

#include "database.h"
#include "dataset.h"
#include "lengthcalc.h"

#include <QRandomGenerator>
#include <algorithm>
#include <cmath>
#include <set>

QString benchPointCode(int i) {
    return QStringLiteral("P%1").arg(i + 1);
}

RandomGraph makeRandomGraph(int n, int m, quint32 seed) {
    RandomGraph g;
    QRandomGenerator rng(seed);
    const int side = int(std::sqrt(double(n)) * 60);
    g.xy.resize(static_cast<size_t>(n));
    for (auto& p : g.xy)
        p = {rng.bounded(side), rng.bounded(side)};
    auto distance = [&](int a, int b) {
        return truncatedDistance(g.xy[a].first, g.xy[a].second, g.xy[b].first, g.xy[b].second);
    };

    std::vector<std::vector<int>> nearest(static_cast<size_t>(n));
    for (int a = 0; a < n; ++a) {
        for (int b = 0; b < n; ++b)
            if (b != a)
                nearest[a].push_back(b);
        std::sort(nearest[a].begin(), nearest[a].end(),
                  [&](int x, int y) { return distance(a, x) < distance(a, y); });
    }
    std::set<std::pair<int, int>> chosen;
    for (int round = 0; int(chosen.size()) < m && round < n - 1; ++round)
        for (int a = 0; a < n && int(chosen.size()) < m; ++a)
            chosen.insert(std::minmax(a, nearest[a][round]));

    std::vector<std::vector<int>> adjacent(static_cast<size_t>(n));
    for (auto [a, b] : chosen) {
        adjacent[a].push_back(b);
        adjacent[b].push_back(a);
        const int d = distance(a, b);
        g.edges.push_back({a, b, d + int(rng.bounded(d / 10 + 1))});
    }
    for (int i = 1; i < n; ++i)
        if (g.xy[i].first + g.xy[i].second < g.xy[g.begin].first + g.xy[g.begin].second)
            g.begin = i;
    std::vector<bool> seen(static_cast<size_t>(n), false);
    std::vector<int> todo{g.begin};
    seen[g.begin] = true;
    g.end = g.begin;
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        if (distance(g.begin, p) > distance(g.begin, g.end))
            g.end = p;
        for (int q : adjacent[p])
            if (!seen[q]) {
                seen[q] = true;
                todo.push_back(q);
            }
    }
    return g;
}

void storeGraph(Database& db, const RandomGraph& g) {
    Transaction transaction(db);
    for (int i = 0; i < int(g.xy.size()); ++i)
        db.exec(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,isend)"
                               " values (1,?,?,?,?,?,?)"),
                {benchPointCode(i), benchPointCode(i), g.xy[i].first, g.xy[i].second, i == g.begin,
                 i == g.end});
    for (const RandomGraph::Edge& e : g.edges)
        db.exec(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,length)"
                               " values (1,?,?,?,TRUE,?)"),
                {benchPointCode(e.a) + benchPointCode(e.b), benchPointCode(e.a),
                 benchPointCode(e.b), e.length});
    transaction.commit();
    DataSet walk(db), update(db);
    UpdateLengthCal(walk, update, QStringLiteral("1"));
}

void connectCandidates(Database& db, const RandomGraph& g) {
    Transaction transaction(db);
    for (int i = 0; i < int(g.xy.size()); ++i)
        db.exec(QStringLiteral("update points set Px=?, Py=?, isbegin=?, isend=?"
                               " where dprid=1 and Pcode=?"),
                {g.xy[i].first, g.xy[i].second, i == g.begin, i == g.end, benchPointCode(i)});
    for (const RandomGraph::Edge& e : g.edges)
        db.exec(
            QStringLiteral("update edges set Relation=TRUE, length=? where dprid=1 and Ecode=?"),
            {e.length, benchPointCode(e.a) + benchPointCode(e.b)});
    transaction.commit();
}
