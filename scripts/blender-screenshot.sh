#!/usr/bin/env bash
# Draws docs/blender-panel.png: the Blender add-on's "Game material" panel in
# Blender's real window, on a private Xvfb (Mesa's software renderer), with the
# example character imported through the built tool.
#   scripts/blender-screenshot.sh [FILE.png]      (QMC_BUILD_DIR: build folder, build/ by default)
set -euo pipefail
source "$(dirname "$0")/setup.sh"
qmc_install_missing "${QMC_BLENDER_PACKAGES[@]}"

out="${1:-$QMC_ROOT/docs/blender-panel.png}"
build="${QMC_BUILD_DIR:-$QMC_ROOT/build}"
cmake -S "$QMC_ROOT" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target quorvex-mesh >/dev/null
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$QMC_ROOT/scripts/blender-addon.sh" "$work/quorvex_mesh.zip" >/dev/null
export BLENDER_USER_CONFIG="$work/config" BLENDER_USER_SCRIPTS="$work/scripts" XDG_CONFIG_HOME="$work/xdg"
xvfb-run -a -s "-screen 0 760x830x24" blender --factory-startup --python "$QMC_ROOT/scripts/blender-screenshot.py" -- \
    "$work/quorvex_mesh.zip" "$build/bin/quorvex-mesh" "$QMC_ROOT/examples/character.wms" "$out" >/dev/null
echo "$out"
