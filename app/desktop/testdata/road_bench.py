#!/usr/bin/env python3
"""The road's figures in the real program: the board bridge connected to the fake game client
with the poll preset 快 (50 ms) plays red; black's replies are dravonix's own answers on the
client's position (fixed depth, so a run repeats), set on the client's board once the bridge has
followed red's move and its analysis of black's turn has ended. MOVES moves (default 20) are
timed within the game, then NEW_GAMES boards (default 10) that the bridge cannot reach by a move
(the Jieqi start and another start in turn), each a new game to it. Once with the scheme's
recognition "stable", once "fast" (MODES names others).

Epoch milliseconds on one clock, the wall clock: the page's (checked against the bench's own at
the start) and the client's click log. The page's command traffic is watched as it crosses the
page (the calls and replies of the desktop shell's script interface, its engine output events)
and its log lines.
Per move: the capture that decides the move is the last one started before the synchroniser
played the move; capture (that capture's command), recognition (its recognition commands, none
when the frame was already read), sync (from there to the engine's go), engine (go to
bestmove), click (bestmove to the client's first click) and the road (from the start of the
deciding capture to the first click). The wait before it (the poll and the first sight of the
new board) is shown but outside the road. Target: p95 of the road less the engine's time at
most 150 ms; the bench exits 1 when a mode misses it.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program,
WebKitWebDriver. Environment as for road_e2e.py; MOVES, NEW_GAMES, MODES, and VERBOSE for a line
per move and the page's log around a move that was not clicked.
"""
import json
import math
import os
import subprocess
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
DEPTH = 8
# The boards of the new-game figures, set in turn: the start, and the start after two moves of
# black's (a knight to g7, an advisor to e8), which no two plies from the other board with red's
# answer reach, so it is rebuilt after its steady span.
BOARDS = [START_BOARD, "xxxxk1x1x/4a4/1x4nx1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX"]
# The identities face-down pieces show as they first move: red's from the client's list (a full
# pool, then again for the new games), black's from the bench's.
RED_REVEALS = "RNCPBAPNRCPAPBP" * 3
BLACK_REVEALS = "cnrpbpapcrnpabp"
FULL_POOL = {"R": 2, "A": 2, "C": 2, "P": 5, "N": 2, "B": 2}
TARGET_MS = 150
OVER = "over"
PARTS = ("capture", "recognition", "sync", "engine", "click", "road", "road_less_engine")

# Everything the page sends to and hears from the shell, and its log lines, in order, on the
# page's clock.
RECORD_TRACE = """
if (!window.roadTrace) {
  const trace = window.roadTrace = [];
  const open = new Map();
  document.addEventListener('tv-shell:call', (e) => {
    const call = JSON.parse(e.detail);
    const entry = { kind: 'call', name: call.name, t: Date.now(), end: null };
    if (call.name === 'engine_send') entry.line = String(call.args.command);
    trace.push(entry);
    open.set(call.id, entry);
  });
  document.addEventListener('tv-shell:reply', (e) => {
    const id = Number(/^\\{"id":(\\d+)/.exec(e.detail)?.[1]);
    const entry = open.get(id);
    if (entry) {
      entry.end = Date.now();
      open.delete(id);
    }
  });
  document.addEventListener('tv-shell:event', (e) => {
    if (!e.detail.includes('"engine-output"')) return;
    const message = JSON.parse(e.detail);
    trace.push({ kind: 'engine', t: Date.now(), line: String((message.payload || {}).line || '') });
  });
  for (const level of ['info', 'warn']) {
    const original = console[level].bind(console);
    console[level] = (...args) => {
      let line;
      try {
        line = args.map(String).join(' ');
      } catch {
        line = '?';
      }
      trace.push({ kind: 'log', t: Date.now(), line });
      original(...args);
    };
  }
}
done(window.roadTrace.length);
"""

TRACE_SINCE = "done(window.roadTrace.slice(arguments[0]));"

# Ends once a log line holding the text has come since the index and the time, or after the wait.
LOG_SINCE = """
const [since, after, text, ms] = arguments;
const end = Date.now() + ms;
const poll = () => {
  const trace = window.roadTrace;
  const at = trace.findIndex((e, i) =>
    i >= since && e.t >= after && e.kind === 'log' && e.line.includes(text));
  if (at >= 0) return done(at);
  if (Date.now() > end) return done(-1);
  setTimeout(poll, 5);
};
poll();
"""

def scheme_file(mode):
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
        "id": "bench", "name": "定深8", "searchFlags": 1, "searchDepth": DEPTH, "searchTime": 1000,
        "stepTime": {"opening": {"enabled": False, "rounds": 5, "seconds": 5},
                     "elapsed": {"enabled": False, "minutes": 6, "seconds": 0.5}}}]}
    settings["gameSettings"] = {"soundEnabled": False}
    with open(os.path.join(storage, "setting.json"), "w", encoding="utf-8") as f:
        json.dump(settings, f)
    with open(os.path.join(install, "schemes", SCHEME + ".json"), "w", encoding="utf-8") as f:
        json.dump(scheme_file(mode), f, ensure_ascii=False)


class Board:
    """The client's board as the bench follows it: 90 cells, row 0 at the top (rank 9)."""

    def __init__(self, text):
        self.cells = []
        for row in text.split("/"):
            for c in row:
                self.cells.extend([""] * int(c) if c.isdigit() else [c])
        self.revealed = {"w": {}, "b": {}}

    @staticmethod
    def index(square):
        return (9 - int(square[1])) * 9 + ord(square[0]) - ord("a")

    def text(self):
        rows = []
        for r in range(10):
            row, empty = "", 0
            for c in self.cells[r * 9:r * 9 + 9]:
                if not c:
                    empty += 1
                    continue
                row += (str(empty) if empty else "") + c
                empty = 0
            rows.append(row + (str(empty) if empty else ""))
        return "/".join(rows)

    def play(self, move, piece, revealed=""):
        self.cells[self.index(move[2:4])] = piece
        self.cells[self.index(move[:2])] = ""
        if revealed:
            side = self.revealed["w" if revealed.isupper() else "b"]
            side[revealed.upper()] = side.get(revealed.upper(), 0) + 1

    def pool(self, side):
        """The face-down identities still to come for `side`, no fewer than it has face down."""
        hidden = self.cells.count("X" if side == "w" else "x")
        counts = {k: max(0, n - self.revealed[side].get(k, 0)) for k, n in FULL_POOL.items()}
        for k in FULL_POOL:  # a board of a later game may have shown more than one pool holds
            while sum(counts.values()) < hidden and counts[k] < FULL_POOL[k]:
                counts[k] += 1
        text = "".join(k + str(n) for k, n in counts.items() if n)
        return text if side == "w" else text.lower()

    def fen(self, side):
        pool = self.pool("w") + self.pool("b")
        return f"{self.text()} {side} {pool or '-'} 0 1"


class Opponent:
    """dravonix answering for black at a fixed depth."""

    def __init__(self, engine):
        self.proc = subprocess.Popen([engine], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True)
        self.send("uci")
        self.until("uciok")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def until(self, word):
        for line in self.proc.stdout:
            if line.startswith(word):
                return line.split()
        raise SystemExit("the opponent's engine ended before " + word)

    def answer(self, fen, depth):
        """The best move, or None when the side to move has none."""
        self.send("position fen " + fen)
        self.send(f"go depth {depth}")
        words = self.until("bestmove")
        move = words[1] if len(words) > 1 else ""
        return move if len(move) >= 4 and move[0] in "abcdefghi" else None

    def close(self):
        self.send("quit")
        self.proc.wait()


def clock_offset(web, tries=20):
    """The page's clock less the bench's over the quickest of `tries` round trips, and how far
    off that reading can be (half that round trip)."""
    readings = []
    for _ in range(tries):
        before = time.time() * 1000
        page = web.run("done(Date.now());")
        after = time.time() * 1000
        readings.append((after - before, page - (before + after) / 2))
    trip, offset = min(readings)
    return offset, trip / 2


def figures_of(trace, shown, first_click):
    """The parts of one move from the page's trace since the board changed ({} when the trace
    does not show them): the synchroniser's move or new game marks the deciding capture."""
    synced = next((i for i, e in enumerate(trace) if e["kind"] == "log"
                   and ("走子: " in e["line"] or "新对局开始" in e["line"])), None)
    if synced is None:
        return {}
    capture = next((e for e in reversed(trace[:synced])
                    if e["kind"] == "call" and e["name"] == "detect_capture_frame"), None)
    if capture is None or capture["end"] is None:
        return {}
    read = [e for e in trace[:synced] if e["kind"] == "call" and e["t"] >= capture["end"]
            and e["name"] in ("detect_recognize_frame", "detect_cell_features") and e["end"]]
    read_end = max([e["end"] for e in read], default=capture["end"])
    after = trace[synced:]
    go = next((e for e in after if e["kind"] == "call" and (e.get("line") or "").startswith("go")),
              None)
    best = next((e for e in after if e["kind"] == "engine" and e["line"].startswith("bestmove")
                 and go and e["t"] >= go["t"]), None)
    engine = best["t"] - go["t"] if go and best else 0
    answered = best["t"] if best else read_end
    road = first_click - capture["t"]
    return {"wait": capture["t"] - shown, "capture": capture["end"] - capture["t"],
            "recognition": read_end - capture["end"],
            "sync": (go["t"] if go else answered) - read_end, "engine": engine,
            "click": first_click - answered, "road": road, "road_less_engine": road - engine}


class Road:
    """One connected program, its client and the black side's engine."""

    def __init__(self, web, client, opponent):
        self.web, self.client, self.opponent = web, client, opponent
        self.board = Board(START_BOARD)
        self.black_reveals = iter(BLACK_REVEALS)

    def trace_length(self):
        return self.web.run("done(window.roadTrace.length);")

    def client_event(self, name, after):
        """The client's next report of `name` at or after `after` (epoch ms); late clicks of an
        earlier turn (a retried move) are passed over."""
        while (report := self.client.line("event", name, wait_s=20)) and report["epoch_ms"] < after:
            pass
        return report

    def bridge_move(self, since, shown):
        """The bridge's clicked move after the board changed at `shown` (epoch ms), followed on
        the bench's board; its figures, or None when it did not come."""
        first = self.client_event("click", shown)
        played = first and self.client_event("move", first["epoch_ms"])
        if not played:
            self.dump(since, shown, "no move clicked")
            return None
        self.board.play(played["move"], played["piece"], played["revealed"])
        trace = self.web.run(TRACE_SINCE, since)
        # The opponent answers once the bridge has followed the move and the analysis of the
        # opponent's turn has ended, as a player who takes a moment would.
        followed = self.web.run(LOG_SINCE, since, played["epoch_ms"], "走子: ", 5000)
        if followed < 0:
            print(f"  (the bridge did not follow its own move {played['move']} within 5 s)")
            self.dump(since, shown, "not followed")
        self.web.run(LOG_SINCE, max(followed, since), 0, "出招：", 5000)
        figures = figures_of(trace, shown, first["epoch_ms"])
        if os.environ.get("VERBOSE"):
            print("   ", played["move"], {k: round(v) for k, v in figures.items()}, file=sys.stderr)
        return figures

    def dump(self, since, shown, why):
        """With VERBOSE set, the page's log lines and recognition and click commands since."""
        if not os.environ.get("VERBOSE"):
            return
        print("   ", why, file=sys.stderr)
        for e in self.web.run(TRACE_SINCE, since):
            if e["kind"] == "log" or e.get("name", "").startswith(("automation", "detect_rec")):
                print(f"      {e['t'] - shown:.0f} {e.get('line', e.get('name'))[:200]}",
                      file=sys.stderr)

    def show(self, board):
        """The client's board set; the page's trace index and the page's time of the change."""
        since = self.trace_length()
        answer = self.client.command("fen " + board)
        shown = time.time() * 1000
        if answer != "ok":
            raise SystemExit(f"the client refused the board {board}: {answer}")
        return since, shown

    def new_game(self, board):
        self.board = Board(board)
        self.black_reveals = iter(BLACK_REVEALS)
        return self.bridge_move(*self.show(board))

    def black_reply(self):
        """Black's answer shown and the bridge's clicked answer to it (its figures, None when none
        was clicked); OVER when the game ended."""
        move = self.opponent.answer(self.board.fen("b"), DEPTH)
        if not move:
            return OVER
        piece = self.board.cells[Board.index(move[:2])]
        revealed = ""
        if piece == "x":
            piece = revealed = next(self.black_reveals)
        self.board.play(move[:4], piece, revealed)
        if not self.opponent.answer(self.board.fen("w"), 1):
            return OVER
        return self.bridge_move(*self.show(self.board.text()))


def stats(values):
    values = sorted(v for v in values if v is not None)
    if not values:
        return "none"
    return f"median {values[len(values) // 2]:.0f} ms, p95 {percentile(values):.0f} ms"


def percentile(values, p=0.95):
    values = sorted(values)
    return values[max(0, math.ceil(len(values) * p) - 1)] if values else math.inf


def print_figures(title, figures, asked):
    figures = [f for f in figures if f]
    print(f"  {title}: {len(figures)} of {asked} clicked and traced")
    for part in ("wait",) + PARTS:
        note = " (before the road)" if part == "wait" else ""
        print(f"    {part}{note}: {stats(f[part] for f in figures)}")


def run_mode(program, driver, mode, moves, new_games):
    install = os.path.dirname(program)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home, \
            Program([os.environ["TV_FAKE_RECOGNITION"]]) as service, \
            Program([os.environ["TV_FAKE_GAME_CLIENT"], "--title", CLIENT_TITLE,
                     "--position", "700,100", "--reveals", RED_REVEALS]) as client:
        env = private_home(home)
        seed(env, install, mode, service.line("baseUrl"))
        client.line("ready")
        opponent = Opponent(os.environ["TV_DRAVONIX"])
        try:
            with separate_instance(program, driver, env) as (web, _, _):
                # The page and the client both tell the wall clock; the bench uses it as one
                # clock when the page's reading agrees with its own.
                offset, error = clock_offset(web)
                if abs(offset) > error + 1:
                    raise SystemExit(f"{mode}: the page's clock is {offset:+.1f} ms (±{error:.1f}) "
                                     "off the wall clock")
                web.run(RECORD_TOASTS)
                web.run(RECORD_TRACE)
                road = Road(web, client, opponent)
                web.run(CLICK, '[data-action="connect"]')
                connected = web.run(TOAST, f"已连接窗口「{CLIENT_TITLE}」")
                if not any("已连接" in t for t in connected):
                    raise SystemExit(f"{mode}: not connected: {connected}")
                # The first answer after connecting is the start's, clicked once the loop runs
                # (VERBOSE shows the page's log when it is not).
                if road.bridge_move(0, 0) is None:
                    raise SystemExit(f"{mode}: the bridge made no first move")
                in_game, restarts = [], 0
                while len(in_game) < moves and restarts < moves:
                    figures = road.black_reply()
                    if figures == OVER:
                        restarts += 1
                        road.new_game(START_BOARD)
                        continue
                    in_game.append(figures)
                fresh = [road.new_game(BOARDS[(i + 1) % 2]) for i in range(new_games)]
        finally:
            opponent.close()
            os.remove(os.path.join(install, "schemes", SCHEME + ".json"))
    print(f"== road, recognition \"{mode}\", poll 50 ms, engine depth {DEPTH}; the page's clock "
          f"{offset:+.1f} ms (±{error:.1f}) from the wall clock")
    print_figures(f"moves within a game ({restarts} new games on the way)", in_game, moves)
    print_figures("new games (the board rebuilt after its steady span)", fresh, new_games)
    p95 = percentile([f["road_less_engine"] for f in in_game if f])
    met = p95 <= TARGET_MS and all(in_game)
    print(f"  target p95(road - engine) <= {TARGET_MS} ms within a game: "
          f"{'met' if met else 'NOT met'} ({p95:.0f} ms)")
    return met


def main():
    program, driver = os.path.abspath(sys.argv[1]), sys.argv[2]
    moves = int(os.environ.get("MOVES", "20"))
    new_games = int(os.environ.get("NEW_GAMES", "10"))
    modes = os.environ.get("MODES", "stable fast").split()
    met = [run_mode(program, driver, mode, moves, new_games) for mode in modes]
    return 0 if all(met) else 1


if __name__ == "__main__":
    sys.exit(main())
