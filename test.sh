#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build first, then the same
# tests built with Clang under AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz
# target for a fixed number of runs. VESKLAR_QUICK=1 runs the normal tests only.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
vesklar_install_packages
vesklar_build "$root"
export QT_QPA_PLATFORM=offscreen
vesklar_start_cups
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
[ "${VESKLAR_QUICK:-0}" = 1 ] && exit 0

echo "== Sanitizer build (Clang, ASan + UBSan) =="
vesklar_install_check_packages
vesklar_build_checked "$root"
vesklar_sanitizer_environment "$root"
(cd "$root/build-san" && ctest --output-on-failure -j"$(nproc)" --timeout 600)

echo "== Fuzzing =="
"$root/scripts/fuzz.sh"
