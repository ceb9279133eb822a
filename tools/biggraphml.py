#!/usr/bin/env python3
"""Writes a large GraphML graph with coordinates, for trying the import and drawing of a very
large project: a grid of SIDE x SIDE nodes, each moved a little off its place, joined to its right
and lower neighbours and now and then diagonally, some joins left out, each edge weighted by its
length. The default, 1000 x 1000, gives 1,000,000 nodes and about 1,500,000 edges (some 180 MB).

    tools/biggraphml.py OUT.graphml [SIDE]
"""
import math
import random
import sys


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    side = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
    spacing = 20
    rng = random.Random(20240601)
    xs = [0.0] * (side * side)
    ys = [0.0] * (side * side)
    with open(out, "w", encoding="utf-8", newline="\n") as f:
        w = f.write
        w('<?xml version="1.0" encoding="UTF-8"?>\n'
          '<graphml xmlns="http://graphml.graphdrawing.org/xmlns">\n'
          '<key id="d0" for="node" attr.name="x" attr.type="double"/>\n'
          '<key id="d1" for="node" attr.name="y" attr.type="double"/>\n'
          '<key id="d2" for="node" attr.name="label" attr.type="string"/>\n'
          '<key id="d3" for="edge" attr.name="weight" attr.type="double"/>\n'
          '<graph id="G" edgedefault="undirected">\n')
        for row in range(side):
            for col in range(side):
                i = row * side + col
                x = col * spacing + 10 + rng.uniform(-6, 6)
                y = row * spacing + 10 + rng.uniform(-6, 6)
                xs[i], ys[i] = x, y
                w(f'<node id="n{i}"><data key="d0">{x:.1f}</data><data key="d1">{y:.1f}</data>'
                  f'<data key="d2">N{i}</data></node>\n')
        edges = 0

        def edge(a, b):
            nonlocal edges
            length = round(math.hypot(xs[a] - xs[b], ys[a] - ys[b]))
            w(f'<edge source="n{a}" target="n{b}"><data key="d3">{length}</data></edge>\n')
            edges += 1

        for row in range(side):
            for col in range(side):
                i = row * side + col
                if col + 1 < side and rng.random() < 0.65:
                    edge(i, i + 1)
                if row + 1 < side and rng.random() < 0.65:
                    edge(i, i + side)
                if col + 1 < side and row + 1 < side and rng.random() < 0.2:
                    edge(i, i + side + 1)
        w('</graph>\n</graphml>\n')
    print(f"{side * side} nodes, {edges} edges written to {out}", file=sys.stderr)


if __name__ == "__main__":
    main()
