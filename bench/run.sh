#!/bin/sh
# Builds the benchmarks in build-bench (Release), runs them all and prints one table of the
# figures against their targets. Takes a few minutes; run it on an otherwise quiet machine.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-bench"
# The benchmark library and Boost Graph's headers, when missing.
bash -c 'source "$1/tools/setup.sh" && lumbrel_install_missing libbenchmark-dev libboost-dev postgresql-15-pgrouting' _ "$root"
out=$(mktemp -d)
LUMBREL_PG_DIR=
trap 'rm -rf "$out"; [ -z "$LUMBREL_PG_DIR" ] || "$root/tools/pgserver.sh" stop "$LUMBREL_PG_DIR"' EXIT

generator=
if command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ]; then
    generator="-G Ninja"
fi
echo "building in $build ..." >&2
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" $generator -DLUMBREL_BENCH=ON -DCMAKE_BUILD_TYPE=Release \
    >"$out/build.log" 2>&1 &&
    cmake --build "$build" --target bench_search bench_program bench_memory bench_canvas \
        bench_algorithms bench_io bench_layout bench_osm bench_server bench_bigdrawing \
        >>"$out/build.log" 2>&1 || {
    cat "$out/build.log" >&2
    exit 1
}

export QT_QPA_PLATFORM=offscreen
run() { # name, command...: JSON to $out/name.json, the rest to $out/name.log
    name=$1
    shift
    "$@" >"$out/$name.json" 2>"$out/$name.log" || {
        cat "$out/$name.log" >&2
        exit 1
    }
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)

echo "running the search beside Boost Dijkstra ..." >&2
run search "$build/bench/bench_search" --benchmark_format=json
echo "running the program's commands ..." >&2
run program "$build/bench/bench_program" --benchmark_format=json
echo "running the work on the drawing ..." >&2
run canvas "$build/bench/bench_canvas" --benchmark_format=json
echo "running the in-memory algorithms ..." >&2
run algorithms "$build/bench/bench_algorithms" --benchmark_format=json
echo "measuring peak memory ..." >&2
run memory "$build/bench/bench_memory"
echo "importing, exporting and drawing a city ..." >&2
run io "$build/bench/bench_io" --benchmark_format=json
run citymemory "$build/bench/bench_io" --memory
echo "importing an OpenStreetMap extract ..." >&2
run osm "$build/bench/bench_osm" --benchmark_format=json
run osmmemory "$build/bench/bench_osm" --memory
echo "importing and opening a project of a million points (several minutes) ..." >&2
python3 "$root/tools/biggraphml.py" "$out/big.graphml" 2>"$out/biggraphml.log"
run bigdrawing "$build/bench/bench_bigdrawing" "$out/big.graphml"
rm -f "$out/big.graphml"
echo "laying out graphs without coordinates ..." >&2
run layout "$build/bench/bench_layout" --benchmark_format=json

echo "searching on a private PostgreSQL server beside pgRouting ..." >&2
eval "$("$root/tools/pgserver.sh" start)"
LUMBREL_BENCH_PG=$LUMBREL_TEST_PG run server "$build/bench/bench_server" --benchmark_format=json

load_after=$(cut -d' ' -f1-3 /proc/loadavg)
# LUMBREL_BENCH_KEEP=folder keeps the raw figures there.
if [ -n "${LUMBREL_BENCH_KEEP:-}" ]; then
    mkdir -p "$LUMBREL_BENCH_KEEP" && cp "$out"/*.json "$LUMBREL_BENCH_KEEP"/
fi
python3 "$root/bench/report.py" "$out" "$load_before" "$load_after"
