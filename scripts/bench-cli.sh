#!/usr/bin/env bash
# End-to-end timings of the command-line tool on the 1M-triangle inputs of
# the benchmark suite, each command in a fresh process (best of 3, wall
# time and peak memory), against `assimp export` of the same geometry from
# OBJ to OBJ and against other loaders loading the same OBJ file; then the
# bone take-over with a source of a million vertices, and the glTF way.
#   scripts/bench-cli.sh
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qmc_install_missing libtinyobjloader-dev libassimp-dev assimp-utils time python3
qmc_build "$QMC_ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DQMC_BUILD_BENCH=ON -DQMC_BUILD_GUI=OFF -DQMC_BUILD_TESTS=OFF >/dev/null

bench="$QMC_ROOT/build-bench/bench/qmc_bench"
tool="$QMC_ROOT/build-bench/bin/quorvex-mesh"
"$bench" --generate
"$bench" --generate-bones
inputs="$(dirname "$(mktemp -u)")/qmc-bench-1000000"
bones="$(dirname "$(mktemp -u)")/qmc-bench-bones"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/ams" "$work/wms" "$work/obj"
cp "$inputs/big.ams" "$work/ams/" && cp "$inputs/big.wms" "$work/wms/" && cp "$inputs/big.obj" "$inputs/big.mtl" "$work/obj/"
cp "$bones/target.obj" "$bones/target.mtl" "$work/"

results="$work/results.txt"
# measure NAME COMMAND...: best wall time of three runs, with its peak memory.
measure() {
    local name="$1" best="" line
    shift
    for _ in 1 2 3; do
        if ! /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/errors"; then
            echo "bench-cli.sh: $name failed:" >&2
            cat "$work/errors" >&2
            exit 1
        fi
        line=$(tail -n 1 "$work/time")
        if [ -z "$best" ] || awk -v a="${line% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then best="$line"; fi
    done
    echo "$name $best" >>"$results"
}

measure "assimp-export" assimp export "$work/obj/big.obj" "$work/assimp-out.obj"
measure "tinyobjloader-load" "$bench" --load tinyobjloader "$work/obj/big.obj"
measure "assimp-load" "$bench" --load assimp "$work/obj/big.obj"
measure "info-obj" "$tool" info "$work/obj/big.obj"
measure "to-obj-wms" "$tool" to-obj --quiet --scale 100 "$work/wms/big.wms"
measure "to-obj-ams" "$tool" to-obj --quiet --scale 100 "$work/ams/big.ams"
measure "from-obj" "$tool" from-obj --quiet --scale 100 "$work/obj/big.obj"
measure "info-source-ams" "$tool" info "$bones/source.ams"
measure "info-source-wms" "$tool" info "$bones/source.wms"
measure "info-target-obj" "$tool" info "$work/target.obj"
measure "from-obj-target" "$tool" from-obj --quiet --scale 100 "$work/target.obj"
measure "from-obj-bones-ams" "$tool" from-obj --quiet --scale 100 --bones "$bones/source.ams" "$work/target.obj"
measure "from-obj-bones-wms" "$tool" from-obj --quiet --scale 100 --bones "$bones/source.wms" "$work/target.obj"
# glTF: the game mesh written as .glb, read back (into a game mesh, in a
# process of its own) and taken back to .ams.
measure "to-gltf" "$tool" to-gltf --quiet --scale 100 "$work/wms/big.wms"
measure "read-gltf" "$bench" --load gltf "$work/wms/big.glb"
measure "from-gltf" "$tool" from-gltf --quiet --scale 100 --output "$work/from-gltf.ams" "$work/wms/big.glb"

python3 - "$results" "$(stat -c %s "$work/wms/big.glb")" <<'PY'
import sys
r = {}
for line in open(sys.argv[1]):
    name, seconds, kb = line.split()
    r[name] = (float(seconds), int(kb) / 1024)
print(f"{'command (fresh process, best of 3)':<36} {'seconds':>8} {'peak MB':>8}")
for name, (s, mb) in r.items():
    print(f"{name:<36} {s:>8.2f} {mb:>8.1f}")
a = r["assimp-export"][0]
for name in ("to-obj-wms", "to-obj-ams", "from-obj"):
    print(f"{name}: {a / r[name][0]:.1f}x faster than assimp export")
for other in ("tinyobjloader-load", "assimp-load"):
    print(f"info-obj: {r[other][0] / r['info-obj'][0]:.1f}x faster than {other}")
for kind in ("ams", "wms"):
    added = r[f"from-obj-bones-{kind}"][0] - r["from-obj-target"][0]
    loads = r["info-target-obj"][0] + r[f"info-source-{kind}"][0]
    print(f"--bones from a 1M-vertex .{kind}: adds {added:.2f} s; loading the two files takes {loads:.2f} s")
glb = int(sys.argv[2]) / 2**20
both = r["to-gltf"][0] + r["read-gltf"][0]
print(f"to-gltf + read back: {a / both:.1f}x faster than assimp export ({r['to-gltf'][0]:.2f} s + {r['read-gltf'][0]:.2f} s)")
print(f"peak memory against the .glb ({glb:.1f} MB): to-gltf {r['to-gltf'][1] / glb:.1f}x, read back "
      f"{r['read-gltf'][1] / glb:.1f}x, from-gltf with its .ams {r['from-gltf'][1] / glb:.1f}x")
PY
