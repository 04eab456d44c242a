#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, then runs the whole test
# suite twice: a Release build, and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer; then a short fuzz run of every reader.
set -euo pipefail
# --windows: the Windows cross build and its tests under Wine instead.
if [ "${1:-}" = "--windows" ]; then exec "$(dirname "$0")/scripts/windows.sh"; fi
source "$(dirname "$0")/scripts/setup.sh"
qmc_install_missing "${QMC_BLENDER_PACKAGES[@]}"
qmc_install_gltf_validator
# Installed, the validator must run: a glTF test that misses it fails rather than skips.
export QMC_REQUIRE_GLTF_VALIDATOR=1

echo "== Release build and tests"
qmc_build "$QMC_ROOT/build" -DCMAKE_BUILD_TYPE=Release
(cd "$QMC_ROOT/build" && ctest --output-on-failure -j "$(nproc)")

echo "== ./run.sh without a display"
# What a machine without a display gets: exit status 0 and the examples
# converted into the folder it names.
shown="$(env -u DISPLAY -u WAYLAND_DISPLAY "$QMC_ROOT/run.sh" 2>&1)" || { echo "$shown"; exit 1; }
converted="$(sed -n 's/^No display: converting the examples into \(.*\) instead of opening the window\.$/\1/p' <<<"$shown")"
for made in character.ams character.obj character.mtl character_edit.ams; do
    [ -s "$converted/$made" ] || { echo "$shown"; echo "./run.sh without a display did not make $made"; exit 1; }
done
rm -rf -- "$converted"

echo "== ./run.sh on a display (Xvfb): the window opens, and closes when asked"
# Asked as a window manager's close button asks; the window's size and place
# go to a store of this run's own, not the user's.
store="$(mktemp -d)"
XDG_CONFIG_HOME="$store" sh "$QMC_ROOT/tests/gui/with_xvfb.sh" \
    python3 "$QMC_ROOT/tests/gui/close_when_shown.py" "$QMC_ROOT/run.sh" || {
    rm -rf -- "$store"
    echo "./run.sh on a display did not open its window and close it when asked"
    exit 1
}
rm -rf -- "$store"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
qmc_build "$QMC_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQMC_SANITIZE=ON
(cd "$QMC_ROOT/build-asan" && ctest --output-on-failure -j "$(nproc)")

echo "== Fuzz smoke run: every reader for 20 s (clang, libFuzzer)"
qmc_install_missing "${QMC_FUZZ_PACKAGES[@]}" || true
if command -v clang++ >/dev/null; then
    "$QMC_ROOT/fuzz/run.sh" all 20
else
    echo "clang++ is not installed: no fuzz run"
fi
