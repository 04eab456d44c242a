#!/usr/bin/env bash
# A static Qt for 64-bit Windows (mingw-w64), built once per machine from
# Debian's own source package of the Qt the Linux build uses, and kept in a
# cache folder named after the source's version:
#
#   scripts/qt-mingw.sh            builds it when the cache lacks it, then
#                                  prints the folder it is installed in
#
# QMC_CACHE sets the cache folder (default ~/.cache/quorvex-mesh), QMC_JOBS
# the build's parallel jobs. The machine's apt set-up is left alone: the
# source comes through a list folder of this script's own, from the mirror
# the machine already trusts. apt checks what it fetches against the signed
# Release file of that mirror, whose Sources index lists the checksums of
# the .dsc and of every tarball it names.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CACHE="${QMC_CACHE:-$HOME/.cache/quorvex-mesh}"
JOBS="${QMC_JOBS:-$(nproc)}"
PACKAGES=(cmake ninja-build g++ dpkg-dev qt6-base-dev qt6-base-dev-tools g++-mingw-w64-x86-64-posix)

source "$ROOT/scripts/packages.sh"

say() { echo "qt-mingw: $*" >&2; }

qmc_install_missing "${PACKAGES[@]}"

# The apt folders of our own: a deb-src entry for the mirror the machine
# uses, and the index lists it fetches.
APT="$CACHE/apt"
mkdir -p "$APT/sources.list.d" "$APT/lists/partial"
mirror="$(sed -n 's/^URIs: *\(http[^ ]*debian\/*\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)"
mirror="${mirror:-http://deb.debian.org/debian}"
cat >"$APT/sources.list.d/qt-source.sources" <<EOF
Types: deb-src
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
: >"$APT/empty.list"
apt_own=(-o "Dir::Etc::SourceList=$APT/empty.list" -o "Dir::Etc::SourceParts=$APT/sources.list.d"
         -o "Dir::State::Lists=$APT/lists" -o "Dir::Cache=$APT/cache")
mkdir -p "$APT/cache/archives/partial"

# The version of the source that matches the Qt installed for the Linux
# build: the Windows program and the Linux one then use the same Qt.
linux_qt="$(dpkg-query -W -f='${Version}' qt6-base-dev)"
upstream="${linux_qt%%-*}"
upstream="${upstream#*:}"
upstream="${upstream%%+*}"
PREFIX="$CACHE/qt-$upstream-mingw-static"
if [ -f "$PREFIX/.built" ]; then
    echo "$PREFIX"
    exit 0
fi

say "building Qt $upstream for Windows once into $PREFIX (30-40 min on two cores)"
SRC="$CACHE/qt-$upstream-source"
if [ ! -d "$SRC/qtbase" ]; then
    apt-get "${apt_own[@]}" update -qq
    rm -rf "$SRC.part"
    mkdir -p "$SRC.part"
    # apt-get source checks every file against the signed indexes before
    # dpkg-source unpacks it; a file that does not match fails the fetch.
    (cd "$SRC.part" && apt-get "${apt_own[@]}" source -qq "qt6-base=$linux_qt" >/dev/null)
    unpacked="$(find "$SRC.part" -mindepth 1 -maxdepth 1 -type d -name 'qt6-base-*' | head -n 1)"
    [ -n "$unpacked" ] || { say "apt-get source gave no qt6-base folder"; exit 1; }
    mkdir -p "$SRC"
    mv "$unpacked" "$SRC/qtbase"
    rm -rf "$SRC.part"
fi

# A build that was stopped goes on where it stopped.
BUILD="$CACHE/qt-$upstream-mingw-build"
rm -rf "$PREFIX"
mkdir -p "$BUILD"
log="$CACHE/qt-$upstream-mingw-build.log"
started=$SECONDS
# Only what the programs and their tests need: Core, Gui, Widgets, OpenGL,
# OpenGLWidgets and Test with the Windows and offscreen platforms. Debian's
# source leaves out the tablet header the Windows platform's tablet support
# needs, hence no tabletevent. Without a toolchain file that names the
# system Windows, Qt's own architecture test fails.
configure=("$SRC/qtbase/configure" -prefix "$PREFIX" -release -static -opensource -confirm-license
    -xplatform win32-g++ -device-option CROSS_COMPILE=x86_64-w64-mingw32- -qt-host-path /usr
    -nomake examples -nomake tests -no-feature-sql -no-feature-network -no-feature-dbus
    -no-feature-printsupport -no-feature-vulkan -no-feature-tabletevent -no-feature-concurrent
    -qt-zlib -qt-pcre -qt-libpng -qt-freetype -qt-harfbuzz --
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake"
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)
[ -f "$BUILD/build.ninja" ] && configure=(true)
if ! (cd "$BUILD" && "${configure[@]}" && cmake --build . --parallel "$JOBS" && cmake --install .) >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    say "the build failed; the whole log is $log"
    exit 1
fi
echo "$((SECONDS - started)) s, $(du -sm "$PREFIX" | cut -f1) MB installed" >"$PREFIX/.built"
say "built in $((SECONDS - started)) s; $(du -sm "$PREFIX" | cut -f1) MB in $PREFIX"
rm -rf "$BUILD"
echo "$PREFIX"
