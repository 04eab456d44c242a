#!/usr/bin/env bash
# Packs the Windows command-line tool for modders: quorvex-mesh.exe (static,
# runs without installing anything), README.md and examples/ into
# dist/quorvex-mesh-windows-<version>.zip. Builds and tests the .exe first
# with scripts/windows.sh when build-windows/ has none.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
EXE="$ROOT/build-windows/bin/quorvex-mesh.exe"

if ! command -v zip >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: zip"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq zip >/dev/null
fi
[ -f "$EXE" ] || "$ROOT/scripts/windows.sh"

VERSION="$(sed -n 's/^project([^)]*VERSION \([0-9.]*\).*/\1/p' "$ROOT/CMakeLists.txt")"
[ -n "$VERSION" ] || { echo "no version found in CMakeLists.txt" >&2; exit 1; }
NAME="quorvex-mesh-windows-$VERSION"
ZIP="$ROOT/dist/$NAME.zip"

STAGE="$(mktemp -d)"
trap 'rm -rf "$STAGE"' EXIT
mkdir -p "$STAGE/$NAME" "$ROOT/dist"
cp "$EXE" "$ROOT/README.md" "$STAGE/$NAME/"
cp -r "$ROOT/examples" "$STAGE/$NAME/"
rm -f "$ZIP"
(cd "$STAGE" && zip -q -r -X "$ZIP" "$NAME")
echo "$ZIP"
(cd "$STAGE" && zip -q -T "$ZIP")
unzip -l "$ZIP" | tail -n +4 | head -n -2 | awk '{print "  " $4}'
