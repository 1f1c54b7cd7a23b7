#!/usr/bin/env bash
# The road's figures: the capture of a game client's window and the recognition round trip
# (their own benchmarks, medians), the engine's answer (go to bestmove) over 20 searches at a
# fixed depth, median and p95, and the whole road in the real program on a private X server
# (app/desktop/testdata/road_bench.py: MOVES moves within a game against dravonix's replies, then
# NEW_GAMES new boards, with recognition "stable" and "fast"; capture, recognition, sync, engine,
# click and road, median and p95, and the 150 ms target, which makes it exit 1 when missed). Not
# part of the test run. Usage: BUILD_DIR=build tools/bench-road.sh [DEPTH]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
depth=${1:-8}
cmake --build "$build" -j4 --target dravonix capture_bench detect_bench tolvane_chess_desktop \
    fake_game_client fake_recognition_server >&2

echo "== capture (median)"
"$build/app/capture/capture_bench"
echo "== recognition (median)"
"$build/app/detect/detect_bench"
echo "== engine: go depth $depth to bestmove, 20 searches"
python3 - "$build/engine/dravonix" "$depth" <<'PY'
import math, subprocess, sys, time

engine = subprocess.Popen([sys.argv[1]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)

def send(line):
    engine.stdin.write(line + "\n")
    engine.stdin.flush()

def until(word):
    for line in engine.stdout:
        if line.startswith(word):
            return line.split()
    raise SystemExit("the engine ended before " + word)

send("uci"); until("uciok")
send("isready"); until("readyok")
start = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 0 1"
times, moves = [], set()
for _ in range(20):
    send("ucinewgame"); send("isready"); until("readyok")
    send("position fen " + start)
    began = time.perf_counter()
    send(f"go depth {sys.argv[2]}")
    moves.add(until("bestmove")[1])
    times.append((time.perf_counter() - began) * 1000)
send("quit")
engine.wait()
times.sort()
print(f"engine go→bestmove: median {times[len(times) // 2]:.1f} ms, "
      f"p95 {times[math.ceil(len(times) * 0.95) - 1]:.1f} ms, "
      f"answers {sorted(moves)}")
PY
testdata=$root/app/desktop/testdata
TV_DRAVONIX=$build/engine/dravonix \
    TV_FAKE_GAME_CLIENT=$build/app/testing/fake_game_client/fake_game_client \
    TV_FAKE_RECOGNITION=$build/app/testing/fake_recognition_server/fake_recognition_server \
    "$testdata/with_xvfb.sh" python3 "$testdata/road_bench.py" \
    "$build/app/desktop/tolvane_chess_desktop" "$(command -v WebKitWebDriver)"
