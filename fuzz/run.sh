#!/usr/bin/env bash
# Fuzzes the readers with libFuzzer.
#
#   fuzz/run.sh TARGET SECONDS     TARGET: ams, wms, obj, gltf or words
#   fuzz/run.sh all SECONDS        each target in turn, SECONDS each
#
# Builds the targets with clang into build-fuzz/ first. Seeds come from
# fuzz/corpus/TARGET and the kept findings in tests/robustness/inputs/TARGET
# (both left as they are); what the fuzzer learns is kept in
# build-fuzz/corpus/TARGET, so that later runs go on from there. A crash, a
# leak, an input that takes more than 3 s or more than 512 MB is saved under
# build-fuzz/artifacts/TARGET/ and the script fails; make it a regression
# test under tests/robustness/ before deleting it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
all_targets=(ams wms obj gltf words)
max_len=65536

usage() {
    echo "usage: $0 {ams|wms|obj|gltf|words|all} SECONDS" >&2
    exit 2
}
[ $# -eq 2 ] || usage
[[ "$2" =~ ^[0-9]+$ ]] || usage
case "$1" in
    all) targets=("${all_targets[@]}") ;;
    ams | wms | obj | gltf | words) targets=("$1") ;;
    *) usage ;;
esac
seconds="$2"

command -v clang++ >/dev/null || { echo "fuzz/run.sh: clang++ is not installed" >&2; exit 1; }

mkdir -p "$build/logs"
if ! { cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
           -DQMC_BUILD_FUZZ=ON -DQMC_BUILD_GUI=OFF -DQMC_BUILD_TESTS=OFF -DQMC_WITH_SETTINGS=OFF &&
       cmake --build "$build" --target "${targets[@]/#/fuzz_}" -- -j "$(nproc)"; } >"$build/logs/build.log" 2>&1; then
    tail -n 40 "$build/logs/build.log"
    echo "fuzz/run.sh: the build failed (all of it in $build/logs/build.log)" >&2
    exit 1
fi

status=0
for t in "${targets[@]}"; do
    mkdir -p "$build/corpus/$t" "$build/artifacts/$t"
    log="$build/logs/$t.log"
    # Only folders that exist: git keeps no empty folder of kept findings.
    seeds=()
    for d in "$root/fuzz/corpus/$t" "$root/tests/robustness/inputs/$t"; do [ -d "$d" ] && seeds+=("$d"); done
    echo "== fuzz $t for $seconds s"
    # A small quarantine, so that the memory limit measures what the readers
    # hold and not the freed blocks the address sanitizer keeps watching; the
    # outer timeout ends a run whose exit hangs. An input is read five ways
    # under the sanitizers: one that makes the most a reader may (half a
    # million bone names from one line) takes 0.8 s on a quiet machine, so
    # 3 s leaves room for a busy one and still ends a loop.
    if ASAN_OPTIONS="quarantine_size_mb=16${ASAN_OPTIONS:+:$ASAN_OPTIONS}" \
        timeout -k 10 $((seconds + 300)) nice -n 10 "$build/fuzz/fuzz_$t" \
        -max_total_time="$seconds" -rss_limit_mb=512 -timeout=3 -max_len="$max_len" \
        -dict="$root/fuzz/dict/$t.dict" -artifact_prefix="$build/artifacts/$t/" -print_final_stats=1 \
        "$build/corpus/$t" "${seeds[@]}" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
        echo "   ${runs:-?} inputs, no failure"
        echo "$(date -u +%FT%TZ) $t $seconds ${runs:-0}" >>"$build/fuzz-history.txt"
    else
        status=1
        echo "   FAILED; the end of $log:"
        tail -n 40 "$log"
    fi
done
exit "$status"
