#!/usr/bin/env bash
# Installs the Debian packages the project needs (only what is missing) and builds it.
# Sourced by run.sh and test.sh.
set -euo pipefail

# cups and printer-driver-cups-pdf: a print queue with a PDF-writing printer for the print tests.
# exfatprogs, exfat-fuse and fuse3: an exFAT stick mounted through FUSE for the save tests.
VESKLAR_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev libgtest-dev libgmock-dev
                  libbenchmark-dev fonts-liberation2 qt6-translations-l10n cups printer-driver-cups-pdf
                  exfatprogs exfat-fuse fuse3)
# The sanitizer and fuzz build of test.sh: Clang with its sanitizer and libFuzzer runtimes, and
# llvm-symbolizer for readable reports.
VESKLAR_CHECK_PACKAGES=(clang libclang-rt-14-dev llvm)

vesklar_install() {
    local missing=()
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

vesklar_install_packages() {
    vesklar_install "${VESKLAR_PACKAGES[@]}"
}

vesklar_install_check_packages() {
    vesklar_install "${VESKLAR_CHECK_PACKAGES[@]}"
}

# Starts the CUPS scheduler for the print tests where it is installed and not running. A start that
# fails or hangs only makes those tests skip.
vesklar_start_cups() {
    command -v cupsd >/dev/null 2>&1 || return 0
    lpstat -r 2>/dev/null | grep -q "is running" && return 0
    timeout 20 cupsd >/dev/null 2>&1 </dev/null || echo "CUPS could not be started; the print queue tests skip"
    return 0
}

vesklar_build() {
    local root="$1"
    cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$root/build" -j"$(nproc)"
}

# The whole project with Clang, AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets.
vesklar_build_checked() {
    local root="$1"
    CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DVESKLAR_SANITIZE=ON -DVESKLAR_BUILD_FUZZ=ON -DVESKLAR_BUILD_BENCH=OFF
    cmake --build "$root/build-san" -j"$(nproc)"
}

# What the sanitizers report on and how: every error ends the run, leaks included.
vesklar_sanitizer_environment() {
    local root="$1"
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    if command -v llvm-symbolizer >/dev/null; then
        export ASAN_SYMBOLIZER_PATH="$(command -v llvm-symbolizer)"
    fi
}
