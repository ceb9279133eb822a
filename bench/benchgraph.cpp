/*
 * Builds test graphs in memory from a seed, as points and undirected edges between point indexes
 * with a start and an end, and writes them into a store as project 1. The random and the chain
 * graph have a route from start to end by construction. The grid may lack one, so a caller tests
 * it with reachesEnd and tries another seed. The storing functions turn indexes into codes through
 * benchPointCode, and an edge's code is its two point codes joined in the order of its ends.
 */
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
    // The side grows with the square root of n, so the density stays the same: 10,000 points lie
    // in a square of 6000.
    const int side = int(std::sqrt(double(n)) * 60);
    g.xy.resize(static_cast<size_t>(n));
    for (auto& p : g.xy)
        p = {rng.bounded(side), rng.bounded(side)};
    auto distance = [&](int a, int b) {
        return truncatedDistance(g.xy[a].first, g.xy[a].second, g.xy[b].first, g.xy[b].second);
    };

    // Each point's nearest neighbours, nearest first (ties by index). A round takes every point's
    // next nearest, so only as many as there are rounds are ever needed.
    const int rounds = std::min(n - 1, 4 * std::max(1, m / std::max(1, n)) + 8);
    std::vector<std::vector<int>> nearest(static_cast<size_t>(n));
    std::vector<std::pair<int, int>> others;
    for (int a = 0; a < n; ++a) {
        others.clear();
        for (int b = 0; b < n; ++b)
            if (b != a)
                others.emplace_back(distance(a, b), b);
        // Pairs compare by distance and then by index, which settles ties the same way on each
        // run. With n=200 and m=1000 there are 4*5+8=28 rounds, and the cap of n-1 keeps the
        // sorted range inside the list.
        std::partial_sort(others.begin(), others.begin() + rounds, others.end());
        for (int k = 0; k < rounds; ++k)
            nearest[a].push_back(others[k].second);
    }
    // The smaller index comes first, so 3-7 and 7-3 are one edge and a neighbour met from both
    // sides counts once. Should the rounds run out first, the graph has fewer than m edges.
    std::set<std::pair<int, int>> chosen;
    for (int round = 0; int(chosen.size()) < m && round < rounds; ++round)
        for (int a = 0; a < n && int(chosen.size()) < m; ++a)
            chosen.insert(std::minmax(a, nearest[a][round]));

    std::vector<std::vector<int>> adjacent(static_cast<size_t>(n));
    for (auto [a, b] : chosen) {
        adjacent[a].push_back(b);
        adjacent[b].push_back(a);
        const int d = distance(a, b);
        // Up to a tenth is added to the distance: 95 gives a length from 95 to 104.
        g.edges.push_back({a, b, d + int(rng.bounded(d / 10 + 1))});
    }
    for (int i = 1; i < n; ++i)
        if (g.xy[i].first + g.xy[i].second < g.xy[g.begin].first + g.xy[g.begin].second)
            g.begin = i;
    // The end is the point farthest in a straight line among those reached from the start, so a
    // route exists. A start without edges is its own end.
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

RandomGraph makeGridGraph(int side, int missingTenths, quint32 seed) {
    RandomGraph g;
    QRandomGenerator rng(seed);
    constexpr int spacing = 100;
    auto index = [side](int x, int y) { return y * side + x; };
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            g.xy.emplace_back(x * spacing, y * spacing);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                // A step over the border draws no random number; reordering these tests would
                // change the graph a seed gives.
                if (x + dx >= side || y + dy >= side || int(rng.bounded(10)) < missingTenths)
                    continue;
                g.edges.push_back({index(x, y), index(x + dx, y + dy), 50 + int(rng.bounded(101))});
            }
    g.begin = 0;
    g.end = index(side - 1, side - 1);
    return g;
}

RandomGraph makeChainGraph(int n, quint32 seed) {
    RandomGraph g;
    QRandomGenerator rng(seed);
    // A line that turns back every thousand points, ten pixels between neighbours.
    for (int i = 0; i < n; ++i) {
        // Point 999 lies at (9990, 0) and point 1000 at (9990, 10), so the turn keeps the spacing.
        const int row = i / 1000, column = i % 1000;
        g.xy.emplace_back(10 * (row % 2 == 0 ? column : 999 - column), 10 * row);
    }
    for (int i = 1; i < n; ++i)
        g.edges.push_back({i - 1, i, 1 + int(rng.bounded(100))});
    g.begin = 0;
    g.end = n - 1;
    return g;
}

bool reachesEnd(const RandomGraph& g) {
    std::vector<std::vector<int>> adjacent(g.xy.size());
    for (const RandomGraph::Edge& e : g.edges) {
        adjacent[e.a].push_back(e.b);
        adjacent[e.b].push_back(e.a);
    }
    // Points are marked when pushed, so none is stacked twice and cycles end.
    std::vector<bool> seen(g.xy.size(), false);
    std::vector<int> todo{g.begin};
    seen[g.begin] = true;
    while (!todo.empty()) {
        const int p = todo.back();
        todo.pop_back();
        for (int q : adjacent[p])
            if (!seen[q]) {
                seen[q] = true;
                todo.push_back(q);
            }
    }
    return seen[g.end];
}

void storeGraph(Database& db, const RandomGraph& g) {
    {
        Transaction transaction(db);
        DataSet insert(db);
        for (int i = 0; i < int(g.xy.size()); ++i)
            insert.execute(QStringLiteral("insert into points (dprid,Pcode,Pname,Px,Py,isbegin,"
                                          "isend) values (1,?,?,?,?,?,?)"),
                           {benchPointCode(i), benchPointCode(i), g.xy[i].first, g.xy[i].second,
                            i == g.begin, i == g.end});
        for (const RandomGraph::Edge& e : g.edges)
            insert.execute(QStringLiteral("insert into edges (dprid,Ecode,Pcode1,Pcode2,Relation,"
                                          "length) values (1,?,?,?,TRUE,?)"),
                           {benchPointCode(e.a) + benchPointCode(e.b), benchPointCode(e.a),
                            benchPointCode(e.b), e.length});
        transaction.commit();
    }
    // The computed lengths are brought up to date only after the block above has ended its
    // transaction.
    DataSet walk(db), update(db);
    UpdateLengthCal(walk, update, ProjectId::User);
}

// Only updates rows: the points and edges must already be stored under these codes, as an update
// that matches no row changes nothing. P3P8 is not found as P8P3.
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
