#!/usr/bin/env python3
"""Random graphs with one-way and two-way edges, and their shortest distances by networkx.

Writes the cases that tests/search read (tests/search/data/onewaygraphs.json):

    python3 tools/onewaygraphs.py > tests/search/data/onewaygraphs.json

Each case is a graph on points P1..Pn with coordinates, its edges [first, second, length,
oneway] (points by index from 0; a one-way edge runs from first to second), a start point and,
for every point, the distance from the start along the edges' directions (null where it cannot
be reached), as networkx's DiGraph gives it, a two-way edge as two arcs. Three kinds:

- "plain": lengths of 0 or more;
- "negative": some one-way edges of negative length, no cycle of negative length (the lengths are
  reduced costs shifted by a potential of the points, so every cycle keeps its reduced length);
- "cycle": as "negative", with a cycle of one-way edges of negative length that the start reaches.

`cycle` tells whether the start reaches a cycle of negative length, `cycleAnywhere` whether the
graph has one at all. Seeded: the same file comes out every time.
"""

import json
import random
import sys

import networkx as nx


def digraph(n, edges):
    g = nx.DiGraph()
    g.add_nodes_from(range(n))
    for a, b, length, oneway in edges:
        g.add_edge(a, b, weight=length)
        if not oneway:
            g.add_edge(b, a, weight=length)
    return g


def random_edges(rng, n, kind):
    potential = [rng.randint(0, 40) if kind != "plain" else 0 for _ in range(n)]
    pairs = set()
    edges = []
    # A spanning chain in a shuffled order first, so most points are joined, then more edges.
    order = list(range(n))
    rng.shuffle(order)
    wanted = [(order[i], order[i + 1]) for i in range(n - 1)]
    wanted += [tuple(rng.sample(range(n), 2)) for _ in range(rng.randint(n // 2, 2 * n))]
    for a, b in wanted:
        if (min(a, b), max(a, b)) in pairs:
            continue
        pairs.add((min(a, b), max(a, b)))
        oneway = rng.random() < 0.45
        reduced = rng.choice([0, rng.randint(1, 9), rng.randint(1, 60)])
        if oneway:
            length = reduced + potential[b] - potential[a]
        else:
            length = reduced + abs(potential[a] - potential[b])
        edges.append([a, b, length, oneway])
    return edges


def add_negative_cycle(rng, n, edges, begin):
    """Joins a few points into a one-way cycle of negative length that `begin` reaches."""
    g = digraph(n, edges)
    reached = sorted(nx.descendants(g, begin) | {begin})
    if len(reached) < 3:
        return False
    cycle = rng.sample(reached, 3)
    pairs = {(min(a, b), max(a, b)) for a, b, _, _ in edges}
    for i in range(3):
        a, b = cycle[i], cycle[(i + 1) % 3]
        if (min(a, b), max(a, b)) in pairs:
            return False
    lengths = [rng.randint(-30, 10) for _ in range(3)]
    lengths[2] = -sum(lengths[:2]) - rng.randint(1, 5)
    for i in range(3):
        edges.append([cycle[i], cycle[(i + 1) % 3], lengths[i], True])
    return True


def make_case(rng, kind):
    while True:
        n = rng.randint(4, 14)
        edges = random_edges(rng, n, kind)
        begin = rng.randrange(n)
        if kind == "cycle" and not add_negative_cycle(rng, n, edges, begin):
            continue
        g = digraph(n, edges)
        anywhere = nx.negative_edge_cycle(g, weight="weight")
        try:
            lengths = nx.single_source_bellman_ford_path_length(g, begin, weight="weight")
            reaches_cycle = False
        except nx.NetworkXUnbounded:
            lengths = {}
            reaches_cycle = True
        if kind != "cycle" and (anywhere or reaches_cycle):
            continue  # a two-way edge made one by chance: not what this kind is for
        if kind == "cycle" and not reaches_cycle:
            continue
        if kind == "negative" and all(length >= 0 for _, _, length, _ in edges):
            continue
        return {
            "kind": kind,
            "xy": [[rng.randint(0, 300), rng.randint(0, 300)] for _ in range(n)],
            "edges": edges,
            "begin": begin,
            "distances": [lengths.get(p) for p in range(n)],
            "cycle": reaches_cycle,
            "cycleAnywhere": anywhere,
        }


def main():
    rng = random.Random(20261215)
    cases = [make_case(rng, "plain") for _ in range(60)]
    cases += [make_case(rng, "negative") for _ in range(30)]
    cases += [make_case(rng, "cycle") for _ in range(10)]
    json.dump({"generator": "tools/onewaygraphs.py", "networkx": nx.__version__,
               "cases": cases}, sys.stdout, separators=(",", ":"))
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
