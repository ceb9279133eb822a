#!/usr/bin/env python3
"""Prints the benchmarks' figures as one table against their targets.

Arguments: the folder holding search.json, program.json, canvas.json, algorithms.json (Google
Benchmark's JSON) and memory.json (bench_memory's output), then the load averages before and
after the run.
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
    canvas = medians(os.path.join(folder, "canvas.json"))
    algorithms = medians(os.path.join(folder, "algorithms.json"))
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

    # (shape, points, hand): size text, target wall ms, largest multiple of Dijkstra or None
    shapes = {
        (0, 200, 1): ("200 pts / 1,000 edges", 50, None),
        (0, 200, 0): ("200 pts / 1,000 edges", 50, None),
        (0, 1000, 1): ("1,000 pts / 5,000 edges", 100, 12),
        (0, 1000, 0): ("1,000 pts / 5,000 edges", 100, 12),
        (0, 2000, 1): ("2,000 pts / 10,000 edges", 200, None),
        (0, 10000, 1): ("10,000 pts / 50,000 edges", 1000, 20),
        (0, 10000, 0): ("10,000 pts / 50,000 edges", 1000, 20),
        (1, 28900, 1): ("road-like grid 170 x 170", 3000, None),
        (2, 100000, 1): ("chain of 100,000 pts", 10000, None),
    }
    kinds = {0: "search", 1: "search, road-like", 2: "search, chain"}

    def run_name(kind, shape, n, hand):
        return f"{kind}/shape:{shape}/points:{n}/hand:{hand}/"

    for (shape, n, hand), (size, target, multiple) in shapes.items():
        mode = "hand-entered" if hand else "computed"
        s = find(search, run_name("BM_Search", shape, n, hand))
        d = find(search, run_name("BM_BoostDijkstra", shape, n, hand))
        if s is None:
            rows.append((f"{kinds[shape]}, {mode}", size, "failed or not run",
                         f"< {duration(target)}", "NO", ""))
            continue
        c = s[2]
        ratio = s[0] / d[0] if d else None
        met = s[0] < target
        target_text = f"< {duration(target)}"
        if multiple:
            target_text += f", <= {multiple}x Dijkstra"
            met = met and ratio is not None and ratio <= multiple
        note = (f"{ratio:.0f}x Dijkstra; " if ratio else "") + (
            f"{c.get('waves', 0):.0f} waves, {c.get('reached', 0):.0f} reached; connectivity "
            f"{duration(c.get('connected_ms', 0))}, search {duration(c.get('route_ms', 0))}")
        if shape == 2:
            growth = c.get("store_growth_mb", 0)
            target_text += ", store +50 MB"
            met = met and growth < 50
            note += f"; store grew {growth:.1f} MB, its log now {c.get('log_mb', 0):.1f} MB"
        rows.append((f"{kinds[shape]}, {mode}", f"{size} ({c.get('edges', 0):,.0f} edges)"
                     if shape else size,
                     f"{duration(s[0])} (CPU {duration(s[1])})", target_text,
                     "yes" if met else "NO", note))
    for (shape, n, hand), (size, _, _) in shapes.items():
        mode = "hand-entered" if hand else "computed"
        d = find(search, run_name("BM_BoostDijkstra", shape, n, hand))
        if d is None:
            rows.append((f"Boost Dijkstra, {mode}", size, "failed or not run", "reference", "", ""))
        else:
            rows.append((f"Boost Dijkstra, {mode}", size,
                         f"{duration(d[0])} (CPU {duration(d[1])})", "reference", "",
                         "reads the graph from the store"))
    for hand in (1, 0):
        mode = "hand-entered" if hand else "computed"
        base = find(search, run_name("BM_Search", 0, 1000, hand))
        s = find(search, run_name("BM_Search", 0, 10000, hand))
        if base and s:
            growth = s[0] / base[0]
            rows.append((f"search growth, {mode}", "1,000 -> 10,000 pts (10x)",
                         f"x{growth:.1f} (CPU x{s[1] / base[1]:.1f})", "<= x15",
                         "yes" if growth <= 15 else "NO", "x100 would be quadratic"))

    sizes = {1000: "1,000 pts / 5,000 edges"}
    timed("refresh of the drawing, hand-entered", sizes[1000],
          find(program, "BM_Refresh/hand:1/"), 300)
    timed("refresh of the drawing, computed", sizes[1000],
          find(program, "BM_Refresh/hand:0/"), 300, "includes UpdateLengthCal")
    timed("UpdateLengthCal, every length written", "5,000 connected edges",
          find(program, "BM_UpdateLengthCal/written:1/"), 30, "one transaction")
    timed("UpdateLengthCal, lengths unchanged", "5,000 connected edges",
          find(program, "BM_UpdateLengthCal/written:0/"), 100, "a refresh with nothing moved")
    g = find(program, "BM_Generation/")
    note = f"points {g[2]['points_s']:.2f} s, edges {g[2]['edges_s']:.2f} s" if g else ""
    timed("point, then candidate-edge generation", "1,000 pts, 499,500 edges", g, 3000, note)
    timed("opening the edges editor", "499,500 rows", find(program, "BM_OpenEdgesEditor/"), 300,
          "LoadData, shown, first rows painted")
    timed("clearing the user project", "1,000 pts, 499,500 edges", find(program, "BM_Clear/"),
          1000)

    road = find(canvas, "BM_DragMove/whole:0/")
    road_size = "28,000 pts road graph"
    if road:
        c = road[2]
        road_size = f"{c['points']:,.0f} pts / {c['edges']:,.0f} edges"
    for whole, view in ((0, "at 100 %"), (1, "whole graph in view")):
        for name, figure in (("BM_DragMove", "drag a point, one move painted"),
                             ("BM_ZoomStep", "zoom one step, painted"),
                             ("BM_PanStep", "pan one step, painted")):
            if name == "BM_PanStep" and whole:
                continue  # the whole graph in view leaves nothing to pan
            value = find(canvas, f"{name}/whole:{whole}/")
            note = f"zoom {value[2]['zoom']:.2f}" if value else ""
            if value and whole == 0 and name == "BM_DragMove":
                note += f"; refresh of the whole drawing {value[2]['refresh_s']:.1f} s"
            timed(f"{figure}, {view}", road_size, value, 16, note)
    timed("drop of a dragged point", road_size, find(canvas, "BM_Drop/"), 100,
          "Px/Py stored, undo step, items read back")

    # The in-memory algorithms, each with the read of the graph from the store.
    names = {1: "Dijkstra", 2: "A*", 3: "Bellman-Ford", 4: "Floyd", 5: "Johnson"}
    single = [(a, n) for a in (1, 2, 3) for n in (1000, 10000)]
    pairs = [(a, n) for a in (4, 5) for n in (500, 1000)] + [(4, 1300), (5, 3000)]
    for a, n in single + pairs:
        value = find(algorithms, f"BM_Algorithm/algorithm:{a}/points:{n}/")
        size = f"{n:,} pts / {5 * n:,} edges"
        note = ""
        if value:
            c = value[2]
            note = (f"read {duration(c.get('read_ms', 0))} (CPU {duration(c.get('read_cpu_ms', 0))})"
                    f"; settled {c.get('settled', 0):,.0f}")
        if a in (1, 2) and n == 10000:
            timed(f"{names[a]}, read included", size, value, 50, note)
        elif (a, n) in ((4, 1300), (5, 3000)):
            timed(f"{names[a]} at its size limit", size, value, 2500, note + "; refused above")
        elif value is None:
            rows.append((f"{names[a]}, read included", size, "failed or not run", "", "", ""))
        else:
            rows.append((f"{names[a]}, read included", size,
                         f"{duration(value[0])} (CPU {duration(value[1])})", "", "", note))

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
                     "at once", "", f"{h[2]['hits']:.0f} hits in 1,000 random places; the first"
                     f" after a refresh {duration(h[2]['first_ms'])} (the index made)"))
    peak = city["painted"]["peak_kib"] * 1024
    note = (f"store {city['stored']['rss_kib'] * 1024 / 1e6:.0f} MB, drawn "
            f"{city['drawn_once']['rss_kib'] * 1024 / 1e6:.0f} MB; fitted paint "
            f"{city['paint_s'] * 1000:.0f} ms")
    rows.append(("peak memory, city imported and drawn", city_size, f"{peak / 1e6:.0f} MB",
                 "< 200 MB", "yes" if peak < 200e6 else "NO", note))

    big_file = os.path.join(folder, "bigdrawing.json")
    if os.path.exists(big_file):
        with open(big_file, encoding="utf-8") as f:
            big = json.load(f)
        big_size = "1,000,000 pts / ~1.5M edges"
        for stage, label in (("import", "GraphML imported as a new project and drawn"),
                             ("open", "the stored project opened and drawn")):
            b = big[stage]
            peak = b["peak_kib"] * 1024
            rows.append((f"peak memory, {label}", big_size, f"{peak / 1e6:.0f} MB", "< 2 GB",
                         "yes" if peak < 2e9 else "NO",
                         f"drawn after {b['drawn_s']:.1f} s, painted after {b['painted_s']:.1f} s;"
                         f" {b['items']:,.0f} items, RSS then {b['rss_kib'] * 1024 / 1e6:.0f} MB"))

    layout_file = os.path.join(folder, "layout.json")
    if os.path.exists(layout_file):
        layout = medians(layout_file)
        timed("layout without coordinates", "5,000 pts / 7,498 edges",
              find(layout, "BM_Layout/5000"), 3000)
        timed("layout without coordinates", "20,000 pts / 29,998 edges",
              find(layout, "BM_Layout/20000"), 10000)
        timed("GraphML without coordinates read and laid out", "20,000 nodes",
              find(layout, "BM_ReadWithoutCoordinates"), 10000)

    osm_file = os.path.join(folder, "osm.json")
    if os.path.exists(osm_file):
        osm = medians(osm_file)
        for arg, kind in ((0, "XML"), (1, "PBF")):
            o = find(osm, f"BM_ImportOsm/pbf:{arg}")
            note = (f"{o[2]['MB']:.1f} MB file; {o[2]['points']:,.0f} junctions / "
                    f"{o[2]['edges']:,.0f} stretches for driving") if o else ""
            timed(f"OpenStreetMap {kind} import (read, built, stored)", "102,305 nodes", o, 5000,
                  note)
        with open(os.path.join(folder, "osmmemory.json"), encoding="utf-8") as f:
            osm_memory = json.load(f)
        peak = osm_memory["peak_kib"] * 1024
        rows.append(("peak memory, OpenStreetMap XML import", "102,305 nodes",
                     f"{peak / 1e6:.0f} MB", "< 300 MB", "yes" if peak < 300e6 else "NO",
                     f"{osm_memory['peak_before_kib'] * 1024 / 1e6:.0f} MB before the import"))

    server_file = os.path.join(folder, "server.json")
    if os.path.exists(server_file):
        server = medians(server_file)
        sizes = {1: ("road-like grid 170 x 170", 4000), 0: ("10,000 pts / 50,000 edges", None)}
        for shape, (size, wave_target) in sizes.items():
            w = find(server, f"BM_ServerWave/shape:{shape}/")
            d = find(server, f"BM_ServerDijkstra/shape:{shape}/")
            p = find(server, f"BM_PgrDijkstra/shape:{shape}/")
            if w is None:
                rows.append(("server: search, hand-entered", size, "failed or not run",
                             f"< {duration(wave_target)}" if wave_target else "", "NO", ""))
            else:
                c = w[2]
                note = (f"{c.get('waves', 0):.0f} waves; connectivity "
                        f"{duration(c.get('connected_ms', 0))}, search "
                        f"{duration(c.get('route_ms', 0))}")
                if p:
                    note = f"{w[0] / p[0]:.0f}x pgr_dijkstra; " + note
                rows.append(("server: search, hand-entered", size,
                             f"{duration(w[0])} (CPU {duration(w[1])})",
                             f"< {duration(wave_target)}" if wave_target else "",
                             ("yes" if w[0] < wave_target else "NO") if wave_target else "",
                             note))
            if d is None or p is None:
                rows.append(("server: Dijkstra, read included", size, "failed or not run",
                             "<= 2x pgr_dijkstra", "NO", ""))
            else:
                ratio = d[0] / p[0]
                rows.append(("server: Dijkstra, read included", size,
                             f"{duration(d[0])} (CPU {duration(d[1])})", "<= 2x pgr_dijkstra",
                             "yes" if ratio <= 2 else "NO", f"{ratio:.1f}x pgr_dijkstra"))
            if p is not None:
                rows.append(("server: pgr_dijkstra", size, f"{duration(p[0])} (CPU {duration(p[1])})",
                             "reference", "", "through a view of the same tables"))
            n = find(server, f"BM_ServerLengths/shape:{shape}/")
            if n is not None:
                rows.append(("server: computed lengths, up to date", size,
                             f"{duration(n[0])} (CPU {duration(n[1])})", "", "",
                             "rows that hold their lengths"))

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
