#!/usr/bin/env bash
# Sets up, builds the desktop assistant with the engine and starts it on the current X display.
# Arguments are passed to the program (a deep link or a game-record file to open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup.sh" >&2
cmake --build "$build" -j"$(nproc)" --target tolvane_chess_desktop dravonix >&2
# The assistant finds its engines in the engines folder beside it: ours is there from the start.
mkdir -p "$build/app/desktop/engines"
ln -sfn "$build/engine/dravonix" "$build/app/desktop/engines/dravonix"
exec "$build/app/desktop/tolvane_chess_desktop" "$@"
