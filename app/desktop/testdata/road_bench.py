#!/usr/bin/env python3
"""The road's figures in the real program: the board bridge connected to the fake game client
with the poll preset 快 (50 ms), the client's board set MOVES times (the Jieqi start
alternately with another board), each a new game to the bridge, timed from the screen's change
to the client's first click of the engine's answer. Once with the scheme's recognition "stable",
once "fast".

Epoch milliseconds on one clock: the screen's change as the client answered the command that
redrew it, the engine's first and last output lines of the answer as the page received them,
and the client's clicks from its log. Parts: sync (the change to the engine's first line: the
wait for the next capture, the capture, the recognition, the sync and the analysis start),
engine (first line to bestmove; none when the answer came from the analysis cache), click
(bestmove to the first click) and the whole road. Target: p95 of the road less the engine's
time at most 150 ms.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program,
WebKitWebDriver. Environment as for road_e2e.py; MOVES (default 20).
"""
import json
import math
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop_launches import separate_instance  # noqa: E402
from e2e_common import private_home  # noqa: E402
from piped_program import Program  # noqa: E402
from road_bridge import CLICK, RECORD_TOASTS, TOAST  # noqa: E402
from road_e2e import CLIENT_TITLE, START_BOARD, seed_stores  # noqa: E402

SCHEME = "路测基准"
# The boards set in turn: each is a new game to the bridge (a board it cannot reach by a move),
# so every answer is searched afresh: the start, and the start after black's knight went to g7.
BOARDS = [START_BOARD, "xxxxkxx1x/9/1x4nx1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX"]
TARGET_MS = 150

# Engine lines as they arrive, with the page's clock.
RECORD_ENGINE = """
window.engineLines = [];
window.tvShell.listen('engine-output', (e) => {
  window.engineLines.push({ t: Date.now(), line: (e.payload || {}).line || '' });
}).then(() => done('ok'), (err) => done('listen failed: ' + err));
"""

ENGINE_SINCE = "done((window.engineLines || []).filter((l) => l.t >= arguments[0]));"


def scheme_file(install, mode):
    return {"format": "tolvane-scheme", "version": 1, "id": SCHEME, "name": SCHEME, "sortNum": 10,
            "window": {"title": CLIENT_TITLE, "className": "FakeJieqiClient"},
            "recognize": {"mode": mode},
            "move": {"interactMode": "auto", "pollInterval": 50, "moveDelay": 50,
                     "autoMateMove": False},
            "actions": {"autoRestart": {"enabled": False, "templates": []},
                        "clickPointsEnabled": False, "clickPoints": []}}


def seed(env, install, mode, vision):
    seed_stores(env, os.environ["TV_DRAVONIX"], vision)
    storage = os.path.join(env["XDG_DATA_HOME"], "com.tolvane.jieqi.desktop", "storage")
    with open(os.path.join(storage, "setting.json"), encoding="utf-8") as f:
        settings = json.load(f)
    settings["bridge"] = {"currentSchemeId": SCHEME, "boardWindowNotify": False,
                          "autoSaveGame": False}
    settings["time"] = {"activeSchemeId": "bench", "schemes": [{
        "id": "bench", "name": "定深8", "searchFlags": 1, "searchDepth": 8, "searchTime": 1000,
        "stepTime": {"opening": {"enabled": False, "rounds": 5, "seconds": 5},
                     "elapsed": {"enabled": False, "minutes": 6, "seconds": 0.5}}}]}
    settings["gameSettings"] = {"soundEnabled": False}
    with open(os.path.join(storage, "setting.json"), "w", encoding="utf-8") as f:
        json.dump(settings, f)
    with open(os.path.join(install, "schemes", SCHEME + ".json"), "w", encoding="utf-8") as f:
        json.dump(scheme_file(install, mode), f, ensure_ascii=False)


def one_move(web, client, board):
    """The board set and the engine's answer clicked: the figures of it."""
    answer = client.command("fen " + board)
    changed = time.time() * 1000
    first = client.line("event", "click", wait_s=20)
    client.line("event", "click", wait_s=20)
    client.line("event", "move", wait_s=20)
    if answer != "ok" or not first:
        return None
    lines = web.run(ENGINE_SINCE, changed)
    best = next((l["t"] for l in lines if l["line"].startswith("bestmove")), None)
    start = lines[0]["t"] if lines else None
    clicked = first["epoch_ms"]
    road = clicked - changed
    engine = best - start if best and start else 0
    return {"road": road, "engine": engine, "click": clicked - best if best else None,
            "sync": start - changed if start else None, "road_less_engine": road - engine}


def stats(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return "none"
    p95 = values[max(0, math.ceil(len(values) * 0.95) - 1)]
    return f"median {values[len(values) // 2]:.0f} ms, p95 {p95:.0f} ms (n={len(values)})"


def run_mode(program, driver, mode, moves):
    install = os.path.dirname(program)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home, \
            Program([os.environ["TV_FAKE_RECOGNITION"]]) as service, \
            Program([os.environ["TV_FAKE_GAME_CLIENT"], "--title", CLIENT_TITLE,
                     "--position", "700,100"]) as client:
        env = private_home(home)
        seed(env, install, mode, service.line("baseUrl"))
        client.line("ready")
        try:
            with separate_instance(program, driver, env) as (web, _, _):
                web.run(RECORD_TOASTS)
                web.run(RECORD_ENGINE)
                web.run(CLICK, '[data-action="connect"]')
                connected = web.run(TOAST, f"已连接窗口「{CLIENT_TITLE}」")
                if not any("已连接" in t for t in connected):
                    raise SystemExit(f"{mode}: not connected: {connected}")
                # The first answer after connecting is the start's, clicked once the loop runs.
                client.line("event", "click", wait_s=30)
                client.line("event", "move", wait_s=30)
                figures = [f for f in (one_move(web, client, BOARDS[(i + 1) % 2])
                                       for i in range(moves)) if f]
        finally:
            os.remove(os.path.join(install, "schemes", SCHEME + ".json"))
    print(f"== road, recognition \"{mode}\", poll 50 ms, {len(figures)} of {moves} moves clicked")
    for part in ("sync", "engine", "click", "road", "road_less_engine"):
        print(f"  {part}: {stats(f[part] for f in figures)}")
    less = sorted(f["road_less_engine"] for f in figures)
    p95 = less[max(0, math.ceil(len(less) * 0.95) - 1)] if less else math.inf
    print(f"  target p95(road - engine) <= {TARGET_MS} ms: "
          f"{'met' if p95 <= TARGET_MS else 'NOT met'} ({p95:.0f} ms)")
    return p95 <= TARGET_MS


def main():
    program, driver = os.path.abspath(sys.argv[1]), sys.argv[2]
    moves = int(os.environ.get("MOVES", "20"))
    met = [run_mode(program, driver, mode, moves) for mode in ("stable", "fast")]
    return 0 if all(met) else 1


if __name__ == "__main__":
    sys.exit(main())
