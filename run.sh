#!/usr/bin/env bash
# Sets everything up on a fresh Debian 12 machine, builds, then:
#   ./run.sh            starts the desktop program (or, without a display,
#                       converts the bundled examples into a temporary folder)
#   ./run.sh ARGS...    runs the command-line tool: quorvex-mesh ARGS...
set -euo pipefail
source "$(dirname "$0")/scripts/setup.sh"
qmc_build "$QMC_ROOT/build" -DCMAKE_BUILD_TYPE=Release >&2

if [ $# -gt 0 ]; then
    exec "$QMC_ROOT/build/bin/quorvex-mesh" "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$QMC_ROOT/build/bin/quorvex-mesh-convertor"
fi

out="$(mktemp -d)"
echo "No display: converting the examples into $out instead of opening the window."
cp -R "$QMC_ROOT"/examples/. "$out/"
cli="$QMC_ROOT/build/bin/quorvex-mesh"
set -x
"$cli" info "$out/character.wms"
"$cli" to-ams --quiet "$out/character.wms"
"$cli" to-wms --quiet "$out/character.ams"
cmp "$out/character.wms" "$out/character.wms.bak"
"$cli" to-obj --quiet --scale 100 "$out/character.ams"
"$cli" from-obj --quiet --scale 100 --bones "$out/character.wms" --radiosity "$out/character.wms" "$out/character_edit.obj"
{ set +x; } 2>/dev/null
ls -l "$out"
