#!/usr/bin/env bash
# End-to-end timings of the command-line tool, each command a whole process:
# `info` of OBJ files of 10k, 100k and 1M triangles against other loaders
# loading the same file in a process of their own, a batch of 200 files of
# 10k triangles in one call (one job against one per core), the game mesh
# readers against reading the file (`cat`, `wc -l`), the converters against
# `assimp export` of the same geometry from OBJ to OBJ, the bone take-over
# with a source of a million vertices, and the glTF way. Every command runs
# once per round, the rounds interleaved (three of them: on a shared machine
# whose speed drifts, that compares like with like); the table gives each
# command's min, median and max wall time, its peak memory and its page
# faults (both of the best run), then the ratios of the speed goals, each
# from the best of the three rounds.
#   scripts/bench-cli.sh
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qmc_install_missing libtinyobjloader-dev libassimp-dev assimp-utils python3
qmc_build "$QMC_ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DQMC_BUILD_BENCH=ON -DQMC_BUILD_GUI=OFF -DQMC_BUILD_TESTS=OFF >/dev/null

bench="$QMC_ROOT/build-bench/bench/qmc_bench"
tool="$QMC_ROOT/build-bench/bin/quorvex-mesh"
"$bench" --generate
"$bench" --generate-bones
temp="$(dirname "$(mktemp -u)")"
bones="$temp/qmc-bench-bones"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for size in 10000 100000 1000000; do
    mkdir -p "$work/$size"
    cp "$temp/qmc-bench-$size/big.obj" "$temp/qmc-bench-$size/big.mtl" "$work/$size/"
done
big="$temp/qmc-bench-1000000"
mkdir -p "$work/ams" "$work/wms" "$work/obj" "$work/batch"
cp "$big/big.ams" "$work/ams/" && cp "$big/big.wms" "$work/wms/" && cp "$big/big.obj" "$big/big.mtl" "$work/obj/"
cp "$bones/target.obj" "$bones/target.mtl" "$work/"
# The batch: 200 copies of the 10k-triangle mesh, with their library.
batch=200
for i in $(seq 1 $batch); do cp "$work/10000/big.obj" "$work/batch/f$i.obj"; done
cp "$work/10000/big.mtl" "$work/batch/"

# The rows of the table and their rounds. qmc_measure times each command's
# process to the microsecond and takes its peak memory and page faults from
# getrusage of the child (wait4).
python3 - "$tool" "$bench" "$work" "$bones" "$batch" "$QMC_ROOT/build-bench/bench/qmc_measure" <<'PY'
import os, statistics, subprocess, sys
tool, bench, work, bones = sys.argv[1:5]
n = int(sys.argv[5])
measure = sys.argv[6]
ams_bytes = os.path.getsize(f"{work}/ams/big.ams")
batch = [f"{work}/batch/f{i}.obj" for i in range(1, n + 1)]
rows = []
def row(name, *command):
    rows.append((name, list(command)))
for size in ("10000", "100000", "1000000"):
    row(f"info-obj-{size}", tool, "info", f"{work}/{size}/big.obj")
    row(f"tinyobjloader-load-{size}", bench, "--load", "tinyobjloader", f"{work}/{size}/big.obj")
    # Ours keeping the whole mesh, as the loaders keep theirs: info keeps
    # only the counts it shows.
    row(f"qmc-load-{size}", bench, "--load", "obj", f"{work}/{size}/big.obj")
    row(f"assimp-load-{size}", bench, "--load", "assimp", f"{work}/{size}/big.obj")
    row(f"cat-obj-{size}", "cat", f"{work}/{size}/big.obj")
row("info-batch-j1", tool, "info", "--jobs", "1", *batch)
row("info-batch", tool, "info", *batch)
row("info-wms", tool, "info", f"{work}/wms/big.wms")
row("cat-wms", "cat", f"{work}/wms/big.wms")
row("info-ams", tool, "info", f"{work}/ams/big.ams")
row("line-scan-ams", "wc", "-l", f"{work}/ams/big.ams")
row("assimp-export", "assimp", "export", f"{work}/obj/big.obj", f"{work}/assimp-out.obj")
row("to-obj-wms", tool, "to-obj", "--quiet", "--scale", "100", f"{work}/wms/big.wms")
row("to-obj-ams", tool, "to-obj", "--quiet", "--scale", "100", f"{work}/ams/big.ams")
row("from-obj", tool, "from-obj", "--quiet", "--scale", "100", f"{work}/obj/big.obj")
row("info-source-ams", tool, "info", f"{bones}/source.ams")
row("info-source-wms", tool, "info", f"{bones}/source.wms")
row("info-target-obj", tool, "info", f"{work}/target.obj")
row("from-obj-target", tool, "from-obj", "--quiet", "--scale", "100", f"{work}/target.obj")
for kind in ("ams", "wms"):
    row(f"from-obj-bones-{kind}", tool, "from-obj", "--quiet", "--scale", "100", "--bones", f"{bones}/source.{kind}",
        f"{work}/target.obj")
# glTF: the game mesh written as .glb, read back (into a game mesh, in a
# process of its own) and taken back to .ams.
row("to-gltf", tool, "to-gltf", "--quiet", "--scale", "100", f"{work}/wms/big.wms")
row("read-gltf", bench, "--load", "gltf", f"{work}/wms/big.glb")
# What an editor's export amounts to: the same file without the record of
# the game mesh in its extras, so that it is rebuilt from its content.
row("read-gltf-editor", bench, "--load", "gltf", f"{work}/editor/big.glb")
row("from-gltf", tool, "from-gltf", "--quiet", "--scale", "100", "--output", f"{work}/from-gltf.ams",
    f"{work}/wms/big.glb")

def without_extras(source, target):
    import json, struct
    data = open(source, "rb").read()
    length = struct.unpack_from("<I", data, 12)[0]
    document = json.loads(data[20:20 + length])
    for item in document.get("meshes", []) + document.get("materials", []):
        item.pop("extras", None)
    text = json.dumps(document, separators=(",", ":")).encode()
    text += b" " * (-len(text) % 4)
    rest = data[20 + length:]
    out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + len(rest)) + struct.pack("<II", len(text), 0x4E4F534A)
    os.makedirs(os.path.dirname(target), exist_ok=True)
    open(target, "wb").write(out + text + rest)

subprocess.run([tool, "to-gltf", "--quiet", "--scale", "100", f"{work}/wms/big.wms"], check=True)
without_extras(f"{work}/wms/big.glb", f"{work}/editor/big.glb")

runs = {}
for _ in range(3):
    for name, command in rows:
        # The writes of the command before (hundreds of MB) are flushed
        # first, not while this one runs: the disk's writeback takes CPU.
        os.sync()
        with open(f"{work}/errors", "wb") as errors:
            done = subprocess.run([measure, f"{work}/figures", *command], stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=errors)
        if done.returncode != 0:
            sys.stderr.write(f"bench-cli.sh: {name} failed:\n" + open(f"{work}/errors").read())
            sys.exit(1)
        seconds, kb, faults = open(f"{work}/figures").read().split()
        runs.setdefault(name, []).append((float(seconds), int(kb) / 1024, int(faults)))

best = {name: min(r) for name, r in runs.items()}
t = {name: b[0] for name, b in best.items()}
mb = {name: b[1] for name, b in best.items()}
print(f"{'command (whole process, 3 rounds)':<28} {'min s':>7} {'median s':>8} {'max s':>7} {'peak MiB':>8} {'faults':>7}")
for name, r in runs.items():
    s = sorted(x[0] for x in r)
    print(f"{name:<28} {s[0]:>7.3f} {statistics.median(s):>8.3f} {s[-1]:>7.3f} {mb[name]:>8.1f} {best[name][2]:>7}")

def goal(text, value, target, higher=True):
    met = value >= target if higher else value <= target
    print(f"  {text:<62} {value:>7.2f}  goal {'>=' if higher else '<='} {target:<5g} {'met' if met else 'NOT met'}")

print("\nGoals (each from the best of the three rounds):")
goal("info 1M OBJ: x faster than tinyobjloader", t["tinyobjloader-load-1000000"] / t["info-obj-1000000"], 8.4)
goal("info 1M OBJ: peak MiB", mb["info-obj-1000000"], 59, higher=False)
goal("info 1M OBJ: peak memory x tinyobjloader's", mb["info-obj-1000000"] / mb["tinyobjloader-load-1000000"], 0.5,
     higher=False)
goal("info 100k OBJ: x faster than tinyobjloader", t["tinyobjloader-load-100000"] / t["info-obj-100000"], 3.4)
per_file = t["info-batch"] / n
goal(f"info of {n} 10k files in one call: ms per file", per_file * 1000, 6.8, higher=False)
goal(f"info of {n} 10k files: x faster per file than tinyobjloader's process",
     t["tinyobjloader-load-10000"] / per_file, 2.2)
goal(f"info of {n} 10k files: default --jobs x faster than --jobs 1", t["info-batch-j1"] / t["info-batch"], 1.7)
goal("info 1M .wms: x the time of cat", t["info-wms"] / t["cat-wms"], 3, higher=False)
goal("info 1M .ams: GB/s", ams_bytes / t["info-ams"] / 1e9, 1)
a = t["assimp-export"]
for name in ("to-obj-ams", "to-obj-wms", "from-obj"):
    goal(f"{name} 1M: x faster than assimp export", a / t[name], 15)
for kind in ("ams", "wms"):
    added = t[f"from-obj-bones-{kind}"] - t["from-obj-target"]
    goal(f"from-obj --bones (1M-vertex .{kind}): % time added", 100 * added / t["from-obj-target"], 40, higher=False)

goal("reading an editor's 1M .glb: x the time of our own", t["read-gltf-editor"] / t["read-gltf"], 1.5, higher=False)
goal("reading an editor's 1M .glb: x the peak memory of our own", mb["read-gltf-editor"] / mb["read-gltf"], 1.5,
     higher=False)

print("\nOther figures:")
for size in ("10000", "100000", "1000000"):
    ours = t[f"info-obj-{size}"]
    print(f"  info {size}-triangle OBJ: {ours:.3f} s, {t[f'tinyobjloader-load-{size}'] / ours:.1f}x tinyobjloader, "
          f"{t[f'assimp-load-{size}'] / ours:.1f}x assimp, {ours / t[f'cat-obj-{size}']:.1f}x cat; "
          f"{best[f'info-obj-{size}'][2]} page faults against tinyobjloader's "
          f"{best[f'tinyobjloader-load-{size}'][2]}")
    load = t[f"qmc-load-{size}"]
    print(f"    the whole mesh kept (--load obj): {load:.3f} s, {t[f'tinyobjloader-load-{size}'] / load:.1f}x "
          f"tinyobjloader, {mb[f'qmc-load-{size}']:.1f} MiB against tinyobjloader's "
          f"{mb[f'tinyobjloader-load-{size}']:.1f}")
print(f"  info of {n} 10k files: {1000 * t['info-batch-j1'] / n:.2f} ms per file with --jobs 1, "
      f"{1000 * per_file:.2f} ms by default")
print(f"  info 1M .ams: {t['info-ams'] / t['line-scan-ams']:.1f}x the time of a line scan (wc -l)")
for kind in ("ams", "wms"):
    loads = t["info-target-obj"] + t[f"info-source-{kind}"]
    print(f"  --bones from a 1M-vertex .{kind}: loading the two files takes {loads:.2f} s")
glb = os.path.getsize(f"{work}/wms/big.glb") / 2**20
both = t["to-gltf"] + t["read-gltf"]
print(f"  to-gltf + read back: {a / both:.1f}x faster than assimp export ({t['to-gltf']:.2f} s + {t['read-gltf']:.2f} s)")
print(f"  peak memory against the .glb ({glb:.1f} MiB): to-gltf {mb['to-gltf'] / glb:.1f}x, read back "
      f"{mb['read-gltf'] / glb:.1f}x, from-gltf with its .ams {mb['from-gltf'] / glb:.1f}x")
PY
