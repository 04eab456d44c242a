#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, then runs the whole test
# suite twice: a Release build, and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer; then a short fuzz run of every reader.
set -euo pipefail
# --windows: the Windows cross build and its tests under Wine instead.
if [ "${1:-}" = "--windows" ]; then exec "$(dirname "$0")/scripts/windows.sh"; fi
source "$(dirname "$0")/scripts/setup.sh"
qmc_install_missing "${QMC_BLENDER_PACKAGES[@]}"

echo "== Release build and tests"
qmc_build "$QMC_ROOT/build" -DCMAKE_BUILD_TYPE=Release
(cd "$QMC_ROOT/build" && ctest --output-on-failure -j "$(nproc)")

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
