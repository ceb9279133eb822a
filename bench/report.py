#!/usr/bin/env python3
"""Prints the benchmarks' figures as one table against their targets.

Arguments: the folder holding search.json, program.json (Google Benchmark's JSON) and
memory.json (bench_memory's output), then the load averages before and after the run.
"""
import json
import os
import sys


def medians(path):
    """run name -> (wall ms, cpu ms, counters) of each benchmark's median."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    result = {}
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            result[b["run_name"]] = None
            continue
        if b.get("run_type") == "aggregate" and b.get("aggregate_name") != "median":
            continue
        k = scale[b.get("time_unit", "ns")]
        counters = {key: value for key, value in b.items() if isinstance(value, (int, float))}
        result[b["run_name"]] = (b["real_time"] * k, b["cpu_time"] * k, counters)
    return result


def find(runs, prefix):
    for name, value in runs.items():
        if name.startswith(prefix):
            return value
    return None


def duration(ms):
    return f"{ms / 1000:.2f} s" if ms >= 1000 else f"{ms:.1f} ms"


def main():
    folder, load_before, load_after = sys.argv[1], sys.argv[2], sys.argv[3]
    search = medians(os.path.join(folder, "search.json"))
    program = medians(os.path.join(folder, "program.json"))
    with open(os.path.join(folder, "memory.json"), encoding="utf-8") as f:
        memory = json.load(f)
    io = medians(os.path.join(folder, "io.json"))
    with open(os.path.join(folder, "citymemory.json"), encoding="utf-8") as f:
        city = json.load(f)

    rows = []  # figure, size, median, target, met, note

    def timed(figure, size, value, target_ms, note=""):
        if value is None:
            rows.append((figure, size, "failed or not run", f"< {duration(target_ms)}", "no", note))
            return
        wall, cpu, _ = value
        met = "yes" if wall < target_ms else "NO"
        rows.append((figure, size, f"{duration(wall)} (CPU {duration(cpu)})",
                     f"< {duration(target_ms)}", met, note))

    sizes = {200: "200 pts / 1,000 edges", 1000: "1,000 pts / 5,000 edges",
             2000: "2,000 pts / 10,000 edges"}
    targets = {200: 50, 1000: 500, 2000: 1500}
    shapes = [(200, 1), (200, 0), (1000, 1), (1000, 0), (2000, 1)]
    for n, hand in shapes:
        mode = "hand-entered" if hand else "computed"
        s = find(search, f"BM_Search/points:{n}/hand:{hand}/")
        d = find(search, f"BM_BoostDijkstra/points:{n}/hand:{hand}/")
        note = ""
        if s and d:
            c = s[2]
            note = (f"{s[0] / d[0]:.0f}x Dijkstra; {c.get('waves', 0):.0f} waves; connectivity "
                    f"{duration(c.get('connected_ms', 0))}, wave {duration(c.get('wave_ms', 0))}")
        timed(f"search, {mode}", sizes[n], s, targets[n], note)
    for n, hand in shapes:
        mode = "hand-entered" if hand else "computed"
        d = find(search, f"BM_BoostDijkstra/points:{n}/hand:{hand}/")
        if d is None:
            rows.append((f"Boost Dijkstra, {mode}", sizes[n], "failed or not run", "reference", "", ""))
        else:
            rows.append((f"Boost Dijkstra, {mode}", sizes[n],
                         f"{duration(d[0])} (CPU {duration(d[1])})", "reference", "",
                         "reads the graph from the store"))
    for hand in (1, 0):
        mode = "hand-entered" if hand else "computed"
        base = find(search, f"BM_Search/points:200/hand:{hand}/")
        for n in (1000, 2000):
            s = find(search, f"BM_Search/points:{n}/hand:{hand}/")
            if base and s:
                rows.append((f"search growth, {mode}", f"200 -> {n:,} pts ({n // 200}x)",
                             f"x{s[0] / base[0]:.1f} (CPU x{s[1] / base[1]:.1f})", "", "",
                             f"x{(n / 200) ** 2:.0f} would be quadratic"))

    timed("refresh of the drawing, hand-entered", sizes[1000],
          find(program, "BM_Refresh/hand:1/"), 300)
    timed("refresh of the drawing, computed", sizes[1000],
          find(program, "BM_Refresh/hand:0/"), 300, "includes UpdateLengthCal")
    timed("UpdateLengthCal, every length written", "5,000 connected edges",
          find(program, "BM_UpdateLengthCal/written:1/"), 100, "one commit per edge")
    timed("UpdateLengthCal, lengths unchanged", "5,000 connected edges",
          find(program, "BM_UpdateLengthCal/written:0/"), 100, "a refresh with nothing moved")
    g = find(program, "BM_Generation/")
    note = f"points {g[2]['points_s']:.2f} s, edges {g[2]['edges_s']:.2f} s" if g else ""
    timed("point, then candidate-edge generation", "1,000 pts, 499,500 edges", g, 3000, note)
    timed("opening the edges editor", "499,500 rows", find(program, "BM_OpenEdgesEditor/"), 300,
          "LoadData, shown, first rows painted")
    timed("clearing the user project", "1,000 pts, 499,500 edges", find(program, "BM_Clear/"),
          1000)

    limit = 250e6  # bytes
    for stage, label in (("editor_opened", "edges editor opened"),
                         ("editor_scrolled_to_end", "edges editor scrolled to the end")):
        peak = memory[stage]["peak_kib"] * 1024
        note = f"RSS now {memory[stage]['rss_kib'] * 1024 / 1e6:.0f} MB"
        if stage == "editor_scrolled_to_end":
            note += f"; scroll took {memory['scroll_s']:.1f} s, {memory['rows']:,} rows"
        rows.append((f"peak memory, {label}", "1,000 pts, 499,500 edges",
                     f"{peak / 1e6:.0f} MB", "< 250 MB", "yes" if peak < limit else "NO", note))

    c = find(io, "BM_ImportCity")
    city_size = (f"{c[2]['points']:,.0f} junctions / {c[2]['edges']:,.0f} stretches" if c
                 else "generated road grid")
    timed("GeoJSON import of a city (read, stored)", city_size, c, 3000)
    timed("GraphML export", "10,000 pts / 50,000 edges", find(io, "BM_ExportGraphMl"), 2000)
    timed("GraphML import (read, stored)", "10,000 pts / 50,000 edges",
          find(io, "BM_ImportGraphMl"), 2000)
    r = find(io, "BM_RefreshCity")
    note = (f"clear {duration(r[2]['clear_ms'])}, draw {duration(r[2]['draw_ms'])}, "
            f"paint {duration(r[2]['paint_ms'])}; {r[2]['items']:,.0f} items") if r else ""
    timed("refresh of the city's drawing", city_size, r, 500, note)
    h = find(io, "BM_HoverCity")
    if h:
        rows.append(("hint under the pointer, city", city_size, f"{h[0] * 1000:.1f} us per look-up",
                     "at once", "", f"{h[2]['hits']:.0f} hits in 1,000 random places"))
    peak = city["painted"]["peak_kib"] * 1024
    note = (f"store {city['stored']['rss_kib'] * 1024 / 1e6:.0f} MB, drawn "
            f"{city['drawn_once']['rss_kib'] * 1024 / 1e6:.0f} MB; fitted paint "
            f"{city['paint_s'] * 1000:.0f} ms")
    rows.append(("peak memory, city imported and drawn", city_size, f"{peak / 1e6:.0f} MB",
                 "< 200 MB", "yes" if peak < 200e6 else "NO", note))

    header = ("figure", "size", "median wall (CPU)", "target", "met?", "note")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]

    def line(r):
        return "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"

    print(f"load average before {load_before}, after {load_after}; {os.cpu_count()} cores")
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main()
