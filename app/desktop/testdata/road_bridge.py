"""The road as a user drives it on the real page: a fixed-depth time scheme chosen in the time
schemes dialog, the 连线 control connecting the board bridge to the game client's window, the
engine's moves clicked into the client, the client's replies followed in the move list, an undo
in the client answered by the same move clicked again, Ctrl+F5 disconnecting, spectator mode, the
"fast" recognition and a client that closes mid-game."""
import os
import re
import time

from e2e_common import OUTCOME, check, press_keys, screenshot

XK_CONTROL_L, XK_F5 = 0xFFE3, 0xFFC2
DEPTH = "8"
TIME_SCHEME = "路测定深"
# A move as the list writes it: the piece (暗 for a face-down one), its file, the direction and the
# file or steps, and the identity a face-down mover showed.
CHINESE_MOVE = re.compile(r"[车马相象仕士帅将炮兵卒暗][一二三四五六七八九1-9][进退平][一二三四五六七八九1-9][车马相象仕士炮兵卒]?")

# Every notice the page shows from now on, kept in window.toasts in order; a notice stays for
# seconds, so a look every 50 ms sees each one.
RECORD_TOASTS = """
if (!window.toasts) {
  window.toasts = [];
  const seen = new WeakSet();
  setInterval(() => {
    for (const n of document.querySelectorAll('.t-message')) {
      if (seen.has(n) || !n.textContent.trim()) continue;
      seen.add(n);
      window.toasts.push(n.textContent.trim());
    }
  }, 50);
}
done('ok');
"""

# The notices from the given one on, once one of them holds the text, or after 15 s.
TOAST = """
const [text, since] = [arguments[0], arguments[1] || 0];
const end = performance.now() + 15000;
const poll = () => {
  const seen = (window.toasts || []).slice(since);
  if (seen.some((t) => t.includes(text)) || performance.now() > end) done(seen);
  else setTimeout(poll, 50);
};
poll();
"""

# How many notices were shown so far.
TOASTS_SO_FAR = "done((window.toasts || []).length);"

# The move list's texts once it holds `count` moves, or as it is after 15 s.
MOVES = """
const end = performance.now() + 15000;
const poll = () => {
  const moves = [...document.querySelectorAll('[data-panel="moves"] .move[data-ply]')]
    .map((m) => m.textContent.trim());
  if (moves.length >= arguments[0] || performance.now() > end) done(moves);
  else setTimeout(poll, 50);
};
poll();
"""

# The text of an element once it holds the wanted text, or as it is after 15 s.
TEXT = """
const [css, wanted] = [arguments[0], arguments[1]];
const end = performance.now() + 15000;
const poll = () => {
  const text = document.querySelector(css)?.textContent.trim() ?? null;
  if ((text !== null && text.includes(wanted)) || performance.now() > end) done(text);
  else setTimeout(poll, 50);
};
poll();
"""

# The arrows drawn on the board and the engine's analysis lines, once both are there (or after
# 15 s), two animation frames later so that a picture shows them.
ANALYSIS = """
const end = performance.now() + 15000;
const poll = () => {
  const arrows = Number(document.querySelector('[data-board]')?.dataset.arrows ?? 0);
  const lines = [...document.querySelectorAll('[data-list="analysis-lines"] li')]
    .map((l) => l.textContent.trim());
  if ((arrows > 0 && lines.length) || performance.now() > end) {
    requestAnimationFrame(() => requestAnimationFrame(() => done({ arrows, lines })));
  } else setTimeout(poll, 50);
};
poll();
"""

# Clicks the element of a selector once it is there; whether it came.
CLICK = """
const end = performance.now() + 10000;
const poll = () => {
  const element = [...document.querySelectorAll(arguments[0])].find((e) => e.checkVisibility());
  if (element) { element.click(); return done(true); }
  if (performance.now() > end) return done(false);
  setTimeout(poll, 50);
};
poll();
"""

# Two animation frames, so that a picture shows what the last change drew.
FRAMES = "requestAnimationFrame(() => requestAnimationFrame(() => done(true)));"

# Types a value into an input as the keyboard would, then leaves it.
TYPE_INTO = """
const input = document.querySelector(arguments[0]);
if (!input) return done(false);
input.focus();
Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, arguments[1]);
input.dispatchEvent(new Event('input', { bubbles: true }));
input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
input.blur();
done(true);
"""


def choose_fixed_depth(web, click_text, close_dialogs):
    """设置 → 编辑时间方案: a new scheme searching to a fixed depth only, put in use."""
    click_text('[data-menu="设置"]', "设置")
    web.run(CLICK, '[data-action="time-schemes"]')
    web.run(CLICK, '[data-time="add"]')
    web.run(TYPE_INTO, '[data-time="name"] input', TIME_SCHEME)
    web.run(CLICK, '[data-time="time-on"]')
    web.run(TYPE_INTO, '[data-time="depth"] input', DEPTH)
    web.run(CLICK, '[data-time="use"]')
    web.run(FRAMES)
    screenshot(web, "time-schemes")
    close_dialogs()
    got = web.run(OUTCOME, "setting_get", {})
    time = (got.get("value") or {}).get("time") or {}
    active = next((s for s in time.get("schemes", []) if s.get("id") == time.get("activeSchemeId")),
                  {})
    return [check(f"the time schemes dialog puts a scheme of depth {DEPTH} only in use",
                  active.get("name") == TIME_SCHEME and active.get("searchFlags") == 1 and
                  str(active.get("searchDepth")) == DEPTH, time)]


def clicks_on(clicks, move, point_of, reach):
    """Whether two clicks fell within `reach` of the move's from and to points, in order."""
    points = [point_of(move[:2])[2], point_of(move[2:])[2]]
    return len(clicks) == 2 and all(
        abs(c.get("x", -99) - p[0]) <= reach and abs(c.get("y", -99) - p[1]) <= reach
        for c, p in zip(clicks, points)) and [c.get("point") for c in clicks] == [move[:2], move[2:]]


def engine_move_clicked(client, point_of, reach, name):
    """The client's report of the move that its two clicks played ({} when none); the check of
    the clicks."""
    clicks = [client.line("event", "click"), client.line("event", "click")]
    moved = client.line("event", "move")
    folder = os.environ.get("TV_SCREENSHOTS")
    if folder:
        client.command(f"dump {os.path.join(folder, name)}.png")
    move = moved.get("move", "")
    return moved, check(f"the bridge clicks the engine's move into the client ({name}): two clicks "
                       "within a quarter cell of its points, in order, and the client plays it",
                       bool(move) and clicks_on(clicks, move, point_of, reach),
                       {"clicks": clicks, "moved": moved})


def play_reply(client):
    """The client's next scripted reply: its answer and the move it played."""
    reply = client.command("reply")
    return reply, client.line("event", "move") if reply == "ok" else {}


def play_connected(web, client, title, point_of, reach):
    """连线 with the saved scheme, the engine's move, the client's reply, the next engine move,
    the client's undo of it."""
    results = []
    results.append(connect(web, title, "连线 finds the scheme's one window and connects quietly"))
    first, ok = engine_move_clicked(client, point_of, reach, "client-after-bridge-move")
    results.append(ok)
    moves = web.run(MOVES, 1)
    results.append(check("the bridge follows its own move: one move in the list", len(moves) == 1,
                         moves))
    reply, moved = play_reply(client)
    moves = web.run(MOVES, 2)
    results.append(check("the client's reply is one more move in the list, both in Chinese "
                         "notation", reply == "ok" and len(moves) == 2 and
                         all(CHINESE_MOVE.fullmatch(m) for m in moves),
                         {"reply": reply, "moved": moved, "moves": moves}))
    second, ok = engine_move_clicked(client, point_of, reach, "client-after-second-bridge-move")
    results.append(ok)
    moves = web.run(MOVES, 3)
    results.append(check("the bridge follows its second move: three moves in the list",
                         len(moves) == 3, moves))
    shown = web.run(ANALYSIS)
    screenshot(web, "game-connected")
    results.append(check("the connected game view shows the engine's lines and arrows",
                         shown["arrows"] > 0 and shown["lines"], shown))
    results += undo_clicked_again(web, client, point_of, reach, second.get("move", ""))
    return results, [first.get("move", ""), moved.get("move", ""), second.get("move", "")]


# The names the move list gives the identities a face-down piece shows.
IDENTITY_NAMES = dict(zip("RNBACPrnbacp", "车马相仕炮兵车马象士炮卒"))


def follows_reveals(web, moves_played):
    """The move list holds the moves played, each face-down mover named by the identity that the
    client showed (moves_played: the client's move reports, in order)."""
    moves = web.run(MOVES, len(moves_played))
    names = [IDENTITY_NAMES.get(m.get("revealed") or "", "") for m in moves_played]
    return [check("the bridge follows the moves with the identities the client showed",
                  len(moves) == len(names) and all(m.endswith(n) for m, n in zip(moves, names)),
                  {"moves": moves, "played": moves_played})]


def undo_clicked_again(web, client, point_of, reach, move):
    """The client takes the engine's move back (the user's turn again, on an earlier position
    of the same game): the bridge clicks the engine's move for that position again and follows
    it, the list holding the moves as before."""
    answer = client.command("undo")
    again, ok = engine_move_clicked(client, point_of, reach, "client-after-undo")
    moves = web.run(MOVES, 3)
    return [check("after the client's undo of the engine's move the bridge clicks that move "
                  "again and follows it", answer == "ok" and ok and again.get("move") == move and
                  len(moves) == 3, {"undo": answer, "move": move, "again": again,
                                    "moves": moves})]


def connect(web, title, name):
    """The 连线 control pressed; the check that it connected to the window without asking."""
    web.run(RECORD_TOASTS)
    since = web.run(TOASTS_SO_FAR)
    web.run(CLICK, '[data-action="connect"]')
    seen = web.run(TOAST, f"已连接窗口「{title}」", since)
    return check(name, f"已连接窗口「{title}」" in seen and
                 not any(t.startswith(("检测到", "未找到")) for t in seen), seen)


def ctrl_f5_disconnects(web):
    since = web.run(TOASTS_SO_FAR)
    press_keys([XK_CONTROL_L, XK_F5])
    label = web.run(TEXT, '[data-action="connect"]', "连线")
    seen = web.run(TOAST, "已断开连线", since)
    return [check("Ctrl+F5 by the keyboard disconnects", label == "连线" and "已断开连线" in seen,
                  {"button": label, "toasts": seen})]


# The record store's list once it holds `count` records of the bridge, or as it is after 15 s.
BRIDGE_RECORDS = """
const end = performance.now() + 15000;
const poll = () => window.tvShell.invoke('manual_list', {}).then((list) => {
  const bridge = (list || []).filter((m) => (m.metadata || {}).Mode === 'bridge');
  if (bridge.length >= arguments[0] || performance.now() > end) done(list);
  else setTimeout(poll, 100);
}, (error) => done({ error }));
poll();
"""


def bridge_records(web, count=1):
    """The game records that the bridge saved, as the record store lists them (waiting for
    `count` of them), and the whole list."""
    got = web.run(BRIDGE_RECORDS, count)
    records = [m for m in got if (m.get("metadata") or {}).get("Mode") == "bridge"] \
        if isinstance(got, list) else []
    return records, got


def main_line(record):
    """The moves of a stored record's main line, as the record keeps them."""
    tree = record.get("moveTree") or {}
    nodes, line = tree.get("nodes") or {}, []
    node = nodes.get(tree.get("rootId"), {})
    while node.get("children"):
        node = nodes.get(node["children"][0], {})
        line.append(node.get("notation") or "")
    return line


def read_pgn(path):
    """A PGN file's tags and its move texts (move numbers and the result left out)."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    tags = dict(re.findall(r'^\[(\w+) "(.*)"\]$', text, re.M))
    body = re.sub(r"^\[.*\]$|\{[^}]*\}", "", text, flags=re.M)
    moves = [t for t in body.split() if not re.fullmatch(r"\d+\.|1-0|0-1|1/2-1/2|\*", t)]
    return tags, moves


def same_moves(record_line, pgn_moves):
    """Whether the file's moves are the record's: a move that shows an identity as it stands,
    any other in Chinese notation."""
    return len(record_line) == len(pgn_moves) and all(
        pgn == move if len(move) > 4 else bool(CHINESE_MOVE.fullmatch(pgn))
        for move, pgn in zip(record_line, pgn_moves))


def check_saved_game(web, title, moves):
    """The game that the disconnect ended: a record of mode "bridge" holding the moves played,
    and a PGN file named after the window under the install folder's "manual" that reads back
    as the record."""
    records, got = bridge_records(web)
    record = web.run(OUTCOME, "manual_get", {"id": records[0].get("manualId", "")}).get("value") \
        if records else {}
    line = main_line(record or {})
    results = [check("the record store holds the bridge's game, mode \"bridge\", with the moves "
                     "played", len(records) == 1 and [m[:4] for m in line] == moves,
                     {"records": got, "line": line, "played": moves})]
    install = web.run(OUTCOME, "os_get_install_dir", {}).get("value") or ""
    folder = os.path.join(install, "manual")
    # The file is written after the record is stored: on a loaded machine it comes a moment later.
    deadline = time.monotonic() + 10
    while True:
        files = sorted(f for f in os.listdir(folder) if f.startswith(title + "_")) \
            if os.path.isdir(folder) else []
        if files or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    tags, pgn_moves = read_pgn(os.path.join(folder, files[0])) if len(files) == 1 else ({}, [])
    results.append(check("its PGN file, named after the window under the install folder's "
                         "\"manual\", reads back as the record",
                         len(files) == 1 and tags.get("FEN") == (record or {}).get("fen") and
                         tags.get("Mode") == "bridge" and same_moves(line, pgn_moves),
                         {"files": files, "tags": tags, "moves": pgn_moves, "line": line}))
    return results


def spectate(web, client, title):
    """观战模式: connected, the engine's lines and arrows on the board, and no click in the client;
    then 断开 and back to 连线模式."""
    results = []
    web.run(CLICK, '[data-action="mode"]')
    mode = web.run(TEXT, '[data-action="mode"]', "观战模式")
    results.append(connect(web, title, "观战模式 connects to the scheme's window"))
    shown = web.run(ANALYSIS)
    screenshot(web, "game-spectating")
    # What must not come is waited for a bounded time: a click would follow the analysis at once.
    click = client.line("event", "click", wait_s=3)
    results.append(check("观战模式 shows the engine's lines and arrows and clicks nothing",
                         mode == "观战模式" and shown["arrows"] > 0 and shown["lines"] and not click,
                         {"mode": mode, "shown": shown, "click": click}))
    since = web.run(TOASTS_SO_FAR)
    web.run(CLICK, '[data-action="connect"]')
    label = web.run(TEXT, '[data-action="connect"]', "连线")
    ended = web.run(TOAST, "已断开连线", since)
    web.run(CLICK, '[data-action="mode"]')
    mode = web.run(TEXT, '[data-action="mode"]', "连线模式")
    results.append(check("断开 ends the connection and 连线模式 comes back",
                         label == "连线" and "已断开连线" in ended and mode == "连线模式",
                         {"button": label, "toasts": ended, "mode": mode}))
    return results


def recognise_fast(web, click_text, close_dialogs):
    """The current scheme's recognition set to 快速 in the scheme editor and saved."""
    click_text('[data-menu="连线"]', "连线")
    click_text('[data-field="mode"] label', "快速")
    web.run(RECORD_TOASTS)
    since = web.run(TOASTS_SO_FAR)
    web.run(CLICK, '[data-action="save"]')
    saved = web.run(TOAST, "方案已保存", since)
    close_dialogs()
    got = web.run(OUTCOME, "scheme_list", {})
    modes = [(s.get("window") or {}).get("title") and (s.get("recognize") or {}).get("mode")
             for s in got.get("value") or []]
    return [check("the scheme editor saves the scheme with recognition 快速",
                  "方案已保存" in saved and "fast" in modes, {"toasts": saved, "schemes": got})]


def window_closed(web, client, records_before):
    """The client's window closed mid-game: the bridge disconnects by itself and saves the game."""
    since = web.run(TOASTS_SO_FAR)
    client.command("quit")
    seen = web.run(TOAST, "目标窗口已关闭连线自动断开", since)
    label = web.run(TEXT, '[data-action="connect"]', "连线")
    records, got = bridge_records(web, records_before + 1)
    return [check("the client's window closed mid-game disconnects with \"目标窗口已关闭连线自动断开\" "
                  "and the game is saved", "目标窗口已关闭连线自动断开" in seen and label == "连线" and
                  len(records) == records_before + 1,
                  {"toasts": seen, "button": label, "records": got})]
