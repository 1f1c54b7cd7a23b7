#!/usr/bin/env bash
# Sets up, builds and runs the product on its defaults.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup.sh"
cmake --build "$build" -j"$(nproc)"
echo "Neither program runs yet; the build is in $build."
