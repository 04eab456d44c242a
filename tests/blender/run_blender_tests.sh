#!/usr/bin/env bash
# Runs the Blender add-on's tests in the real Blender, headless, with the
# add-on installed from its zip into a profile of their own (nothing of the
# user's Blender set-up or of the desktop program's settings is read).
# Usage: run_blender_tests.sh PATH/TO/quorvex-mesh
# Exit status 77 (a skipped test for ctest) when Blender is not installed.
set -euo pipefail
tool="$(realpath "$1")"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
if ! command -v blender >/dev/null; then
    echo "blender is not installed (Debian packages blender python3-numpy; ./test.sh installs them)"
    exit 77
fi
work="$(mktemp -d)"
trap '[ -n "${QMC_KEEP_BLENDER_WORK:-}" ] || rm -rf "$work"' EXIT
"$root/scripts/blender-addon.sh" "$work/quorvex_mesh.zip" >/dev/null
export BLENDER_USER_CONFIG="$work/config" BLENDER_USER_SCRIPTS="$work/scripts" XDG_CONFIG_HOME="$work/xdg"
mkdir -p "$work/tests"
blender -b --factory-startup --python-exit-code 1 --python "$here/addon_test.py" -- \
    "$work/quorvex_mesh.zip" "$tool" "$root/examples" "$work/tests"
