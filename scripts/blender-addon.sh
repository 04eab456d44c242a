#!/usr/bin/env bash
# Packs the Blender add-on into build/quorvex_mesh.zip (or the zip named by
# $1), the form Blender's Edit > Preferences > Add-ons > Install takes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zip="${1:-$root/build/quorvex_mesh.zip}"
mkdir -p "$(dirname "$zip")"
rm -f "$zip"
# Blender installs the zip's top folder as the add-on's package.
(cd "$root/blender" && python3 - "$zip" <<'PY'
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk("quorvex_mesh"):
        dirs[:] = sorted(d for d in dirs if d != "__pycache__")
        for name in sorted(files):
            if name.endswith(".py"):
                z.write(os.path.join(folder, name))
PY
)
echo "$zip"
