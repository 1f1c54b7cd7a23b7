#!/usr/bin/env bash
# Sets up, builds the desktop assistant and starts it on the current X display.
# Arguments are passed to the program (a deep link or a game-record file to open).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/tools/setup.sh" >&2
cmake --build "$build" -j"$(nproc)" --target tolvane_chess_desktop >&2
exec "$build/app/desktop/tolvane_chess_desktop" "$@"
