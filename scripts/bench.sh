#!/usr/bin/env bash
# Runs the benchmark suite (Release build) and prints a table: throughput,
# page faults per iteration and peak memory of each benchmark (the best of
# three rounds), each in a process of its own so that the peak belongs to
# that benchmark alone, and the ratios to the other OBJ loaders when they are
# installed.
#   scripts/bench.sh            every benchmark
#   scripts/bench.sh Obj        only those whose name contains "Obj"
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qmc_install_missing libtinyobjloader-dev libassimp-dev python3
qmc_build "$QMC_ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DQMC_BUILD_BENCH=ON -DQMC_BUILD_GUI=OFF -DQMC_BUILD_TESTS=OFF >/dev/null

bench="$QMC_ROOT/build-bench/bench/qmc_bench"
out="$(mktemp -d)"
filter="${1:-}"
"$bench" --generate
# Three rounds, each benchmark once per round: on a shared machine whose
# speed drifts, the best of three interleaved runs compares like with like.
names=$("$bench" --benchmark_list_tests | grep -- "$filter")
for round in 1 2 3; do
    for name in $names; do
        "$bench" --benchmark_filter="^${name}\$" --benchmark_min_time=1 --benchmark_format=json \
            >"$out/$(echo "$name" | tr '/<>:' '____').$round.json" 2>/dev/null
    done
done
python3 - "$out" <<'PY'
import glob, json, sys
by = {}
for f in sorted(glob.glob(sys.argv[1] + "/*.json")):
    for b in json.load(open(f))["benchmarks"]:
        if b["name"] not in by or b["real_time"] < by[b["name"]]["real_time"]:
            by[b["name"]] = b
rows = [by[name] for name in sorted(by)]
print(f"{'benchmark':<48} {'time ms':>9} {'MB/s':>8} {'Mvert/s':>8} {'faults':>8} {'peak MB':>8}")
for r in rows:
    mbs = r.get("bytes_per_second", 0) / 1e6
    ips = r.get("items_per_second", 0) / 1e6
    print(f"{r['name']:<48} {r['real_time']:>9.1f} {mbs:>8.1f} {ips:>8.2f} {r.get('faults', 0):>8.0f} "
          f"{r.get('peak_MB', 0):>8.1f}")
for size in ("10000", "100000", "1000000"):
    ours = by.get(f"BM_LoadObj/{size}/real_time")
    for other in ("tinyobjloader", "assimp"):
        theirs = by.get(f"BM_LoadObj_{other}/{size}/real_time")
        if ours and theirs:
            print(f"OBJ load {size} triangles: {theirs['real_time'] / ours['real_time']:.2f}x faster than {other}, "
                  f"peak memory {ours['peak_MB'] / theirs['peak_MB']:.2f}x of {other}'s, "
                  f"page faults {ours.get('faults', 0):.0f} against {theirs.get('faults', 0):.0f}")
PY
rm -rf "$out"
