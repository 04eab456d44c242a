#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, then runs the whole test
# suite twice: a Release build, and a build under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"

echo "== Release build and tests"
qmc_build "$QMC_ROOT/build" -DCMAKE_BUILD_TYPE=Release
(cd "$QMC_ROOT/build" && ctest --output-on-failure -j "$(nproc)")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
qmc_build "$QMC_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQMC_SANITIZE=ON
(cd "$QMC_ROOT/build-asan" && ctest --output-on-failure -j "$(nproc)")
