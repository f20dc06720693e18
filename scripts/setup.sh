#!/usr/bin/env bash
# Installs the Debian packages the project needs (only what is missing) and builds it.
# Sourced by run.sh and test.sh.
set -euo pipefail

VESKLAR_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev
                  libbenchmark-dev fonts-liberation2 qt6-translations-l10n)

vesklar_install_packages() {
    local missing=()
    for p in "${VESKLAR_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

vesklar_build() {
    local root="$1"
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$root/build" -j"$(nproc)"
}
