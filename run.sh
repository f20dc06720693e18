#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the bundled example project.
set -euo pipefail
root="$(cd "$(dirname "$0")" && pwd)"
source "$root/scripts/setup.sh"
vesklar_install_packages
vesklar_build "$root"
example="$root/build/example/Villa.rd1"
if [ -f "$example" ]; then
    exec "$root/build/vesklar" "$example"
fi
exec "$root/build/vesklar"
