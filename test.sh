#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# VESKLAR_CHECKS=1 also builds the tests with Clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, runs them, and runs each fuzz target for a short fixed time
# (VESKLAR_FUZZ_SECONDS, default 30).
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
vesklar_install_packages
vesklar_build "$root"
export QT_QPA_PLATFORM=offscreen
(cd "$root/build" && ctest --output-on-failure -j"$(nproc)" --timeout 300)
[ "${VESKLAR_CHECKS:-0}" = 1 ] || exit 0

echo "== Sanitizer build (Clang, ASan + UBSan) =="
vesklar_install_check_packages
vesklar_build_checked "$root"
vesklar_sanitizer_environment "$root"
(cd "$root/build-san" && ctest --output-on-failure -j"$(nproc)" --timeout 600)

echo "== Fuzzing =="
"$root/scripts/fuzz.sh" "${VESKLAR_FUZZ_SECONDS:-30}"
