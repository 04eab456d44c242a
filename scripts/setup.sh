#!/usr/bin/env bash
# Installs what the build needs (Debian 12 packages), then configures and
# builds into build/ (Release). Sourced by run.sh and test.sh.
set -euo pipefail

QMC_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
QMC_PACKAGES=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
              qt6-base-dev qt6-base-dev-tools libgl-dev libtinygltf-dev nlohmann-json3-dev libdraco-dev libstb-dev
              assimp-utils
              libqt6opengl6-dev libqt6svg6 xvfb xauth python3 libgl1-mesa-dri libegl-mesa0 libglx-mesa0)
# For the fuzz run of ./test.sh only: clang with its libFuzzer runtime.
QMC_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# For ./test.sh only: the Blender add-on's tests run in the real Blender, whose
# glTF add-on needs numpy.
QMC_BLENDER_PACKAGES=(blender python3-numpy)

source "$QMC_ROOT/scripts/packages.sh"

# qmc_install_gltf_validator: for ./test.sh only, the Khronos glTF validator
# that the glTF tests run on what they write: a Node package, the version
# tools/gltf-validator/package-lock.json pins, installed into that folder.
# Node comes from Debian's nodejs (and npm) only where there is none yet: a
# Node from elsewhere brings its own npm, which Debian's npm would conflict with.
qmc_install_gltf_validator() {
    local dir="$QMC_ROOT/tools/gltf-validator"
    command -v node >/dev/null || qmc_install_missing nodejs
    command -v npm >/dev/null || qmc_install_missing npm
    local wanted installed
    wanted="$(QMC_DIR="$dir" node -p "require(process.env.QMC_DIR + '/package-lock.json')
        .packages['node_modules/gltf-validator'].version")"
    installed="$(QMC_DIR="$dir" node -p "try { require(process.env.QMC_DIR +
        '/node_modules/gltf-validator/package.json').version } catch (e) { '' }")"
    [ "$installed" = "$wanted" ] && return 0
    echo "Installing the glTF validator $wanted (npm ci in $dir)"
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
}

# qmc_build DIR [cmake options...]
qmc_build() {
    local dir="$1"
    shift
    cmake -S "$QMC_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
    cmake --build "$dir" -j "$(nproc)"
}

qmc_install_missing "${QMC_PACKAGES[@]}"
