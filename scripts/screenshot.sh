#!/usr/bin/env bash
# Draws the real main window into docs/main-window.png, the picture of the
# desktop program in the README: the "Export Meshes" tab right after
# "Convert to OBJ" on the sample character. Runs on Qt's offscreen platform,
# so it needs no display. Builds only the small drawing program.
#   scripts/screenshot.sh [OUTPUT.png]      (QMC_BUILD_DIR: build folder, build/ by default)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qmc_install_missing fonts-dejavu-core

out="${1:-$QMC_ROOT/docs/main-window.png}"
mkdir -p "$(dirname "$out")"
build="${QMC_BUILD_DIR:-$QMC_ROOT/build}"
cmake -S "$QMC_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvex-screenshot >/dev/null
QT_QPA_PLATFORM=offscreen "$build/tools/quorvex-screenshot" "$out" "$QMC_ROOT/examples/character.wms"
