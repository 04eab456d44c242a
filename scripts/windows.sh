#!/usr/bin/env bash
# Windows build, proved under Wine, on a Debian 12 machine:
#  1. installs the mingw-w64 cross compiler and Wine when missing;
#  2. builds the core, quorvex-mesh.exe and the core's tests as static
#     Windows programs into build-windows/ (no Qt: the command-line tool has
#     no settings store there and takes 100 when --scale is absent);
#  3. runs the core's tests under Wine;
#  4. converts examples/ with quorvex-mesh.exe under Wine and with a Linux
#     build of the same sources, and compares the files written byte for byte.
# Also run by ./test.sh --windows. QMC_JOBS sets the build's parallel jobs.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build-windows"
JOBS="${QMC_JOBS:-2}"
PACKAGES=(cmake ninja-build g++ libcli11-dev googletest g++-mingw-w64-x86-64-posix wine wine64)

source "$ROOT/scripts/packages.sh"

# A heading with the seconds since the start.
step() { echo "== [${SECONDS}s] $*"; }

# Runs a command quietly; shows its output only when it fails.
quiet() {
    local log="$BUILD/last-step.log"
    if ! "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "failed: $*" >&2
        return 1
    fi
}

qmc_install_missing "${PACKAGES[@]}"
mkdir -p "$BUILD"

# Wine: a prefix of our own inside the build folder, no debug chatter, and no
# offer to download Mono or Gecko (console programs need neither).
if command -v wine64 >/dev/null 2>&1; then WINE=wine64; else WINE=wine; fi
export WINEPREFIX="$BUILD/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine decodes the command line by the Unix locale: a UTF-8 one keeps the
# file names outside ASCII below intact.
export LC_ALL=C.UTF-8
WINESERVER="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
trap '"$WINESERVER" -k >/dev/null 2>&1 || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    step "Creating the Wine prefix (once)"
    "$WINE" wineboot -i >/dev/null 2>&1 || true
    "$WINESERVER" -w
    [ -f "$WINEPREFIX/system.reg" ] || { echo "wineboot did not create $WINEPREFIX" >&2; exit 1; }
fi

step "Windows build (mingw-w64, static) into build-windows/"
# CLI11 is header-only; handing over its folder alone keeps the rest of the
# build machine's /usr/include away from the Windows compiler.
mkdir -p "$BUILD/cli11-include"
ln -sfn /usr/include/CLI "$BUILD/cli11-include/CLI"
quiet cmake -S "$ROOT" -B "$BUILD" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQMC_BUILD_GUI=OFF -DQMC_WITH_SETTINGS=OFF -DQMC_BUILD_BENCH=OFF \
    -DQMC_GTEST_SOURCE_DIR=/usr/src/googletest \
    -DCLI11_INCLUDE_DIR="$BUILD/cli11-include"
quiet nice -n 10 cmake --build "$BUILD" -j "$JOBS"

step "Linux build of the command-line tool, for comparison (build-windows/linux/)"
quiet cmake -S "$ROOT" -B "$BUILD/linux" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQMC_BUILD_GUI=OFF -DQMC_WITH_SETTINGS=OFF -DQMC_BUILD_TESTS=OFF -DQMC_BUILD_BENCH=OFF
quiet nice -n 10 cmake --build "$BUILD/linux" -j "$JOBS" --target quorvex-mesh

step "Core tests under Wine"
# Run from inside the project so that the Linux paths compiled into the tests
# (the examples folder) resolve on Wine's drive Z:.
# A failure here still lets the conversions below run and report.
core_status=0
(cd "$BUILD" && "$WINE" bin/qmc_core_tests.exe --gtest_brief=1) || core_status=$?

step "End-to-end conversions under Wine, compared with the Linux build"
E2E="$BUILD/e2e"
rm -rf "$E2E"
MESHES="my.meshes"
ACCENTED="Sch$(printf '\xc3\xa4')del"  # a file name outside ASCII, in UTF-8
for side in linux windows; do
    mkdir -p "$E2E/$side/$MESHES"
    cp -r "$ROOT/examples/." "$E2E/$side/"
    cp "$ROOT/examples/character.wms" "$E2E/$side/$MESHES/$ACCENTED.wms"
done

# run SIDE EXPECTED-STATUS ARGS...: one command in SIDE's folder, stdout
# appended to SIDE.out.
run() {
    local side="$1" expected="$2" status=0
    shift 2
    if [ "$side" = windows ]; then
        (cd "$E2E/windows" && "$WINE" "$BUILD/bin/quorvex-mesh.exe" "$@") >>"$E2E/windows.out" 2>>"$E2E/windows.err" || status=$?
    else
        (cd "$E2E/linux" && "$BUILD/linux/bin/quorvex-mesh" "$@") >>"$E2E/linux.out" 2>>"$E2E/linux.err" || status=$?
    fi
    if [ "$status" -ne "$expected" ]; then
        echo "$side: quorvex-mesh $* exited $status, expected $expected" >&2
        cat "$E2E/$side.err" >&2
        exit 1
    fi
}

for side in linux windows; do
    sep=/
    [ "$side" = windows ] && sep='\'
    run "$side" 0 to-obj character.wms
    run "$side" 0 to-ams character.wms
    run "$side" 0 from-obj --bones character.wms --radiosity character.wms character_edit.obj
    run "$side" 0 to-obj --quiet "$MESHES$sep$ACCENTED.wms"
    run "$side" 0 from-obj --quiet --scale 50 --output "$MESHES${sep}half.ams" "$MESHES$sep$ACCENTED.obj"
    run "$side" 0 edit --quiet --material 1 --texture wood character.ams
    run "$side" 0 edit --quiet --power 20 character.ams  # replaces the backup of the first edit
    run "$side" 0 info character.ams
    run "$side" 1 to-ams missing.wms
    run "$side" 2 to-ams --bogus character.wms
done

expected=(character.obj character.mtl character.ams character.ams.bak character_edit.ams
          "$MESHES/$ACCENTED.obj" "$MESHES/$ACCENTED.mtl" "$MESHES/half.ams")
for f in "${expected[@]}"; do
    [ -s "$E2E/windows/$f" ] || { echo "windows: $f was not written" >&2; exit 1; }
done
if ! diff -r "$E2E/linux" "$E2E/windows" >&2; then
    echo "the files written under Wine differ from the Linux build's" >&2
    exit 1
fi

# The console text is the same but for Windows' CR LF and the folder
# separators the commands were given.
tr -d '\r' <"$E2E/windows.out" | tr '\\' / >"$E2E/windows.out.cmp"
tr '\\' / <"$E2E/linux.out" >"$E2E/linux.out.cmp"
if ! diff "$E2E/linux.out.cmp" "$E2E/windows.out.cmp" >&2; then
    echo "the console output under Wine differs from the Linux build's" >&2
    exit 1
fi

help="$(cd "$E2E" && "$WINE" "$BUILD/bin/quorvex-mesh.exe" to-obj --help)"
grep -q "without it, 100 (this build has no settings store)" <<<"$help" ||
    { echo "to-obj --help does not say that 100 is used without --scale:" >&2; echo "$help" >&2; exit 1; }

if [ "$core_status" -ne 0 ]; then
    echo "Windows: the core tests FAILED under Wine; the conversions agree with the Linux build" >&2
    exit "$core_status"
fi
echo "Windows: core tests passed under Wine; the ${#expected[@]} files written by quorvex-mesh.exe under Wine are byte-identical to the Linux build's (${SECONDS}s)"
