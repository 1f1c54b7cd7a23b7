#!/usr/bin/env bash
# Sets up, builds the engine and starts it on its default net, ready for UCI on standard input.
# Set-up and build messages go to standard error, so standard output carries only the engine's
# replies. Arguments are passed to the engine (for example --print-tier, or one command).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup.sh" >&2
cmake --build "$build" -j"$(nproc)" --target dravonix >&2
exec "$build/engine/dravonix" "$@"
