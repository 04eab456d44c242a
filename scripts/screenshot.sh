#!/usr/bin/env bash
# Draws the real main window into the pictures of the README
# (docs/main-window.png and docs/preview-head-weights.png): "Export Meshes"
# right after "Convert to OBJ" on the sample character with its textures, and
# the preview's bone weights of "Head". The preview draws with OpenGL, so it
# runs on a private Xvfb with Mesa's software renderer and needs no display.
# Builds only the small drawing program.
#   scripts/screenshot.sh [FOLDER]      (QMC_BUILD_DIR: build folder, build/ by default)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qmc_install_missing fonts-dejavu-core

out="${1:-$QMC_ROOT/docs}"
mkdir -p "$out"
build="${QMC_BUILD_DIR:-$QMC_ROOT/build}"
cmake -S "$QMC_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvex-screenshot >/dev/null
sh "$QMC_ROOT/tests/gui/with_xvfb.sh" "$build/tools/quorvex-screenshot" "$out" "$QMC_ROOT/examples/character.wms"
