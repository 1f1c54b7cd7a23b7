#!/usr/bin/env python3
"""The assistant's road in the real program, on a real X server, driven through WebDriver on its
own page: the built engine in the engine list as a user's earlier run left it, the command
contract of the interface answered by the real program, a game client's window in the scheme
editor's live preview, its board captured and recognised through the recognition service over
HTTPS, and a picture of every view for review.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
Environment: TV_DRAVONIX, the built engine; TV_FAKE_GAME_CLIENT, the fake game client;
TV_FAKE_RECOGNITION, the fake recognition service; TV_CONTRACT_CASES, the contract table;
TV_SCREENSHOTS, the folder the pictures go to.
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import (OUTCOME, RECORD_EVENTS, WAIT_FOR_VALUE, check,  # noqa: E402
                        private_home, screenshot, summary)
from desktop_launches import separate_instance  # noqa: E402
from piped_program import Program  # noqa: E402
import road_bridge  # noqa: E402
import road_pictures  # noqa: E402

APP_ID = "com.tolvane.jieqi.desktop"
ENGINE_ID = "road-dravonix"
CLIENT_TITLE = "揭棋对局 路测"
START_BOARD = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX"
START_FEN = START_BOARD + " w R2A2C2P5N2B2r2a2c2p5n2b2 0 1"
# The client's board: 50-pixel cells from (40, 40) of its client area.
BOARD_LEFT, BOARD_TOP, CELL = 40, 40, 50
# The identities the client's face-down pieces show as they move: the engine's red move, then
# black's scripted reply (h9 to g7).
REVEALS, REPLY = "RN", "h9g7"
# The bridge's game: the identities shown in turn, and black's scripted replies.
BRIDGE_REVEALS, BRIDGE_REPLIES = "RNCPAB", ["h9g7", "b9c7", "a6a5"]

# The engine's best move once an "engine-output" line names it, or null after 20 s.
BEST_MOVE = """
const end = performance.now() + 20000;
const poll = () => {
  const lines = ((window.received || {})['engine-output'] || []).map((p) => p.line || '');
  const best = lines.find((l) => l.startsWith('bestmove '));
  if (best) return done(best.split(' ')[1]);
  if (performance.now() > end) return done(null);
  setTimeout(poll, 50);
};
poll();
"""

# Waits up to 10 s for an element, then two animation frames so that a picture shows it drawn;
# the element's text, or null when none came.
SHOWN = """
const end = performance.now() + 10000;
const poll = () => {
  const element = document.querySelector(arguments[0]);
  if (!element && performance.now() < end) return setTimeout(poll, 50);
  requestAnimationFrame(() => requestAnimationFrame(() => done(element ? element.textContent : null)));
};
poll();
"""

# Clicks the first visible element of a selector whose text holds the given text, once there.
CLICK_TEXT = """
const [css, text] = [arguments[0], arguments[1]];
const end = performance.now() + 10000;
const poll = () => {
  const element = [...document.querySelectorAll(css)]
    .find((e) => e.textContent.includes(text) && e.checkVisibility());
  if (element) { element.click(); return done(true); }
  if (performance.now() > end) return done(false);
  setTimeout(poll, 50);
};
poll();
"""

# Clicks an element once it is there; whether it came.
CLICK_SHOWN = """
const end = performance.now() + 10000;
const poll = () => {
  const element = document.querySelector(arguments[0]);
  if (element) { element.click(); return done(true); }
  if (performance.now() > end) return done(false);
  setTimeout(poll, 50);
};
poll();
"""

# Waits up to 2 s for every element of a selector to be hidden (a menu fading out once the
# pointer goes down elsewhere); whether they went.
HIDDEN = """
document.documentElement.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
document.documentElement.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
const end = performance.now() + 2000;
const poll = () => {
  const shown = [...document.querySelectorAll(arguments[0])].some((e) => e.checkVisibility());
  if (!shown || performance.now() > end) done(!shown); else setTimeout(poll, 50);
};
poll();
"""

# The value of an input once it holds the wanted text, or as it is after 10 s.
INPUT_VALUE = """
const [css, wanted] = [arguments[0], arguments[1]];
const end = performance.now() + 10000;
const poll = () => {
  const value = document.querySelector(css)?.value ?? null;
  if (value === wanted || performance.now() > end) done(value); else setTimeout(poll, 50);
};
poll();
"""

# The engine panel's controls that reach beyond the panel's sides.
BEYOND_PANEL = """
const panel = document.querySelector('[data-panel="engine"]').getBoundingClientRect();
done(['engine-selector', 'threads', 'hash'].filter((name) => {
  const box = document.querySelector(`[data-control="${name}"]`).getBoundingClientRect();
  return box.left < panel.left - 0.5 || box.right > panel.right + 0.5;
}));
"""

# Closes whatever dialog is open, as a user does: its close button, and "不保存关闭" when it asks
# about unsaved changes; whether none is left open.
CLOSE_DIALOGS = """
const visible = (css) => [...document.querySelectorAll(css)].filter((e) => e.checkVisibility());
const end = performance.now() + 5000;
const poll = () => {
  const discard = visible('.t-dialog button').find((b) => b.textContent.includes('不保存关闭'));
  const close = visible('.t-dialog__close');
  if (discard) discard.click(); else if (close.length) close[close.length - 1].click();
  if (!visible('.t-dialog').length) return done(true);
  if (performance.now() > end) return done(false);
  setTimeout(poll, 150);
};
poll();
"""

# The outcome of one command as the contract table compares it.
CONTRACT_CALL = """
window.tvShell.invoke(arguments[0], arguments[1]).then(
  (value) => done({ value: value === undefined ? null : value }), (error) => done({ error }));
"""


def seed_stores(env, engine, vision):
    """The engine list and the chosen Jieqi engine as an earlier run of the user leaves them, and
    the vision settings pointing at the test's recognition service."""
    storage = os.path.join(env["XDG_DATA_HOME"], APP_ID, "storage")
    os.makedirs(storage)
    record = {"comm": "process", "engineId": ENGINE_ID, "name": "dravonix", "path": engine,
              "protocol": "uci"}
    files = {"engine.json": {"engines": [record]},
             "setting.json": {"engine": {"activeEngineIdJieqi": ENGINE_ID}},
             "vision.json": vision}
    for name, value in files.items():
        with open(os.path.join(storage, name), "w", encoding="utf-8") as f:
            json.dump(value, f)
    return record


def matches(like, value):
    """Whether `value` holds what `like` names: objects by the members named, all else equal."""
    if isinstance(like, dict):
        return isinstance(value, dict) and all(k in value and matches(v, value[k])
                                               for k, v in like.items())
    if isinstance(like, list):
        return isinstance(value, list) and len(like) == len(value) and all(
            matches(a, b) for a, b in zip(like, value))
    return like == value


def check_contract(web, cases):
    """Every case of the table, in order, against the real program; a mismatch names its command."""
    wrong = []
    for number, case in enumerate(cases):
        got = web.run(CONTRACT_CALL, case["command"], case.get("args", {}))
        if "error" in case:
            ok = got == {"error": case["error"]}
        elif "like" in case:
            ok = "value" in got and matches(case["like"], got["value"])
        else:
            ok = got == {"value": case.get("result")}
        if not ok:
            wanted = {k: case[k] for k in ("error", "like", "result") if k in case}
            wrong.append(f"#{number} {case['command']} {json.dumps(case.get('args', {}))}: "
                         f"wanted {json.dumps(wanted, ensure_ascii=False)}, "
                         f"got {json.dumps(got, ensure_ascii=False)}")
    return [check(f"the real program answers the {len(cases)} contract cases as the table says",
                  not wrong, "\n  ".join(wrong))]


def check_engine_list(web, record):
    results = []
    got = web.run(OUTCOME, "engine_list", {})
    engines = got.get("value") or []
    results.append(check("the engine list holds the built dravonix as the earlier run left it",
                         any(matches(record, e) for e in engines), got))
    got = web.run(INPUT_VALUE, '[data-control="engine-selector"] input', "dravonix")
    results.append(check("the game view's engine panel has dravonix chosen for Jieqi",
                         got == "dravonix", got))
    # Picked again by hand, as a user does.
    web.click('[data-control="engine-selector"]')
    web.run(CLICK_TEXT, ".t-select-option", "dravonix")
    got = web.run(BEYOND_PANEL)
    results.append(check("with the engine's name shown, its panel's controls fit inside it",
                         got == [], got))
    got = web.run(WAIT_FOR_VALUE, "engine_is_alive", {}, True)
    results.append(check("the chosen engine runs", got is True, got))
    return results


def open_view(web, menu, item, css, name):
    """Opens a view from a title bar menu (and its item), pictures it, closes it; its text."""
    web.run(CLICK_TEXT, f'[data-menu="{menu}"]', menu)
    if item:
        web.run(CLICK_TEXT, ".t-dropdown__item", item)
        web.run(HIDDEN, ".t-dropdown__item")
    text = web.run(SHOWN, css)
    if text is not None:
        screenshot(web, name)
    return text


def check_views(web):
    """The views that open from the title bar, each pictured as a new user first sees it."""
    results = []
    text = web.run(SHOWN, '[data-view="game"]')
    screenshot(web, "game-start")
    results.append(check("the game view shows at start", text is not None, text))
    views = [
        ("引擎", None, '[data-dialog="engine-settings"]', "engine-settings", "dravonix"),
        ("设置", None, '[data-dialog="settings"]', "settings", ""),
        ("局面", "编辑局面", '[data-dialog="editor"]', "board-editor", ""),
        ("帮助", "在线文档", '[data-dialog="help"]', "help", ""),
    ]
    for menu, item, css, name, holds in views:
        text = open_view(web, menu, item, css, name)
        results.append(check(f"{menu}{' → ' + item if item else ''} opens its view",
                             text is not None and holds in text, text))
        closed = web.run(CLOSE_DIALOGS)
        results.append(check(f"the view of {menu} closes", closed is True, closed))
    return results


def check_scheme_preview(web):
    """连线 → a new scheme for the game client's window: the live preview shows it; saved, it is
    the scheme that 连线 uses."""
    web.run(CLICK_TEXT, '[data-menu="连线"]', "连线")
    opened = web.run(SHOWN, '[data-dialog="scheme-editor"]')
    web.run(CLICK_TEXT, '[data-action="new-scheme"]', "新建方案")
    web.run(CLICK_SHOWN, '[data-field="windowTitle"] .t-input')
    chosen = web.run(CLICK_TEXT, ".t-select-option", CLIENT_TITLE)
    shown = web.run(SHOWN, "[data-preview-picture]")
    screenshot(web, "scheme-editor-preview")
    web.run(road_bridge.RECORD_TOASTS)
    web.run(CLICK_SHOWN, '[data-action="save"]')
    saved = web.run(road_bridge.TOAST, "方案已保存")
    web.run(CLOSE_DIALOGS)
    return [check("the scheme editor lists the game client's window, previews it and saves the "
                  "scheme", opened is not None and chosen and shown is not None and
                  "方案已保存" in saved,
                  {"editor": opened is not None, "listed": chosen, "preview": shown is not None,
                   "toasts": saved})]


def recognise(web):
    """The client's window captured and recognised by the program, through the service."""
    target = {"title": CLIENT_TITLE}
    captured = web.run(OUTCOME, "detect_capture_frame", {"params": dict(target, options={})})
    fingerprint = (captured.get("value") or {}).get("fingerprint")
    params = dict(target, fingerprint=fingerprint, options={"mode": "jieqi"})
    return web.run(OUTCOME, "detect_recognize_frame", {"params": params})


def point_of(name):
    """A move's point ("c3") as the client's file and row from the top, and its centre."""
    file, row = ord(name[0]) - ord("a"), 9 - int(name[1])
    return file, row, (BOARD_LEFT + CELL * file, BOARD_TOP + CELL * row)


def rows_of(board):
    """A FEN board field as rows of letters from the top, "." for an empty point."""
    return [[c for ch in rank for c in ("." * int(ch) if ch.isdigit() else ch)]
            for rank in board.split("/")]


def board_after(board, moves):
    """The board field after the moves, each mover revealed in turn as the client does."""
    rows = rows_of(board)
    reveals = list(REVEALS)
    for move in moves:
        (f1, r1, _), (f2, r2, _) = point_of(move[:2]), point_of(move[2:])
        piece = rows[r1][f1]
        if piece in "Xx" and reveals:
            shown = reveals.pop(0)
            piece = shown.upper() if piece == "X" else shown.lower()
        rows[r1][f1], rows[r2][f2] = ".", piece
    text = "/".join("".join(r) for r in rows)
    for n in range(9, 0, -1):
        text = text.replace("." * n, str(n))
    return text


def client_picture(client, name):
    folder = os.environ.get("TV_SCREENSHOTS")
    if folder:
        client.command(f"dump {os.path.join(folder, name)}.png")


def check_engine_move_clicked(web, client):
    """dravonix answers the start, and its move is clicked into the client on its two points."""
    web.run(RECORD_EVENTS, ["engine-output"])
    web.run(OUTCOME, "engine_send", {"command": "position fen " + START_FEN})
    web.run(OUTCOME, "engine_send", {"command": "go depth 8"})
    best = web.run(BEST_MOVE)
    results = [check("dravonix answers the recognised start with a move",
                     isinstance(best, str) and len(best) == 4, best)]
    if not results[-1]:
        return results, None
    (_, _, source), (_, _, target) = point_of(best[:2]), point_of(best[2:])
    options = {"title": CLIENT_TITLE, "fromX": source[0], "fromY": source[1],
               "toX": target[0], "toY": target[1], "delay": 50}
    got = web.run(OUTCOME, "automation_move_mouse_move", {"options": options})
    clicks = [client.line("event", "click"), client.line("event", "click")]
    client_picture(client, "client-after-engine-move")
    near = all(abs(c.get("x", -99) - p[0]) <= CELL / 4 and abs(c.get("y", -99) - p[1]) <= CELL / 4
               for c, p in zip(clicks, (source, target)))
    results.append(check("the client logs two clicks within a quarter cell of the move's points, "
                         "in order", (got.get("value") or {}).get("ok") is True and near and
                         [c.get("point") for c in clicks] == [best[:2], best[2:]],
                         {"move": best, "answer": got, "clicks": clicks}))
    moved = client.line("event", "move")
    file, row, _ = point_of(best[:2])
    hidden = rows_of(START_BOARD)[row][file] == "X"
    results.append(check("the client plays the clicked move and shows its reveal",
                         moved.get("move") == best and
                         moved.get("revealed") == (REVEALS[0] if hidden else ""), moved))
    return results, best


def check_recognition(web, client, service):
    """The program reads the client's board through the recognition service, asks the engine,
    clicks its move in, and reads the board again after the client's scripted reply."""
    results = []
    got = recognise(web)
    value = got.get("value") or {}
    board = value.get("board") or {}
    results.append(check("the program recognises the client's Jieqi start, red at the bottom "
                         "and to move as the user's side",
                         value.get("fen") == START_BOARD + " w" and
                         value.get("boardDetected") is True, got))
    results.append(check("the board lies where the client draws it, in its client area",
                         all(abs(board.get(k, -99) - v) <= 1 for k, v in
                             (("left", 40), ("top", 40), ("gridWidth", 50),
                              ("gridHeight", 50))), board))
    answered = service.line("event", "request")
    results.append(check("the service read the posted picture itself",
                         (answered.get("answer") or {}).get("data", {}).get("fen") ==
                         START_BOARD + " w", answered))
    clicked, best = check_engine_move_clicked(web, client)
    results += clicked
    if not best:
        return results
    reply = client.command("reply")
    moved = client.line("event", "move") if reply == "ok" else {}
    client_picture(client, "client-after-reply")
    got = recognise(web)
    results.append(check("the client's scripted reply, with its reveal, is recognised after the "
                         "engine's move", reply == "ok" and moved.get("move") == REPLY and
                         (got.get("value") or {}).get("fen") ==
                         board_after(START_BOARD, [best, REPLY]) + " w",
                         {"reply": reply, "moved": moved, "recognised": got}))
    return results


def print_tail(output, lines=80):
    """The end of the program's output (its log and the page's console), for a failed run."""
    with open(output, encoding="utf-8", errors="replace") as f:
        print("--- the program's output, last lines:\n" + "".join(f.readlines()[-lines:]))


def remove_install_leftovers(program):
    """The scheme and the game files this test makes in the program's install folder, removed
    so that every run starts as the first did (also after a run that was killed)."""
    install = os.path.dirname(program)
    names = [os.path.join(install, "schemes", CLIENT_TITLE + ".json")]
    manual = os.path.join(install, "manual")
    if os.path.isdir(manual):
        names += [os.path.join(manual, f) for f in os.listdir(manual)
                  if f.startswith(CLIENT_TITLE + "_")]
    for name in names:
        if os.path.exists(name):
            os.remove(name)


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    remove_install_leftovers(program)
    try:
        return run_checks(program, driver_binary)
    finally:
        remove_install_leftovers(program)


def run_checks(program, driver_binary):
    with open(os.environ["TV_CONTRACT_CASES"], encoding="utf-8") as f:
        cases = json.load(f)
    results = []
    # The contract table starts from a new user's empty stores.
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        with separate_instance(program, driver_binary, private_home(home)) as (web, _, _):
            results += check_contract(web, cases)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home, \
            Program([os.environ["TV_FAKE_RECOGNITION"]]) as service, \
            Program([os.environ["TV_FAKE_GAME_CLIENT"], "--title", CLIENT_TITLE,
                     "--position", "700,100", "--reveals", REVEALS, "--replies", REPLY]) as client:
        env = private_home(home)
        record = seed_stores(env, os.environ["TV_DRAVONIX"], service.line("baseUrl"))
        ready = client.line("ready")
        results.append(check("the fake game client is on the screen", ready.get("ready"), ready))
        with separate_instance(program, driver_binary, env) as (web, _, output):
            try:
                results += check_views(web)
                results += check_engine_list(web, record)
                results += check_scheme_preview(web)
                results += check_recognition(web, client, service)
                client.command("quit")
                results += check_bridge_road(web)
            except Exception:
                results.append(False)
                raise
            finally:
                if not all(results):
                    print_tail(output)
    return summary(results)


def check_bridge_road(web):
    """The road by the page's own controls, on a new client window of the same title."""
    click_text = lambda css, text: web.run(CLICK_TEXT, css, text)  # noqa: E731
    close_dialogs = lambda: web.run(CLOSE_DIALOGS)  # noqa: E731
    results = road_bridge.choose_fixed_depth(web, click_text, close_dialogs)
    with Program([os.environ["TV_FAKE_GAME_CLIENT"], "--title", CLIENT_TITLE,
                  "--position", "700,100", "--reveals", BRIDGE_REVEALS,
                  "--replies", ",".join(BRIDGE_REPLIES)]) as client:
        ready = client.line("ready")
        results.append(check("a new game client is on the screen", ready.get("ready"), ready))
        results += road_pictures.discovery_notice(web, CLIENT_TITLE)
        played, moves = road_bridge.play_connected(web, client, CLIENT_TITLE, point_of, CELL / 4)
        results += played
        results += road_bridge.ctrl_f5_disconnects(web)
        results += road_bridge.check_saved_game(web, CLIENT_TITLE, moves)
        # Black's next reply while no bridge follows; then red is to move on the screen.
        reply = road_bridge.play_reply(client)
        results.append(check("the client plays black's next reply", reply[1], reply))
        results += road_bridge.spectate(web, client, CLIENT_TITLE)
        results += road_pictures.board_picker(web)
        results += road_bridge.recognise_fast(web, click_text, close_dialogs)
        results.append(road_bridge.connect(web, CLIENT_TITLE, "连线 connects again, recognising 快速"))
        first, ok = road_bridge.engine_move_clicked(client, point_of, CELL / 4,
                                                    "client-after-fast-move")
        results.append(ok)
        reply = road_bridge.play_reply(client)
        results.append(check("the client plays black's last reply", reply[1], reply))
        second, ok = road_bridge.engine_move_clicked(client, point_of, CELL / 4,
                                                     "client-after-second-fast-move")
        results.append(ok)
        results += road_bridge.follows_reveals(web, [first, reply[1], second])
        results += road_bridge.window_closed(web, client, 1)
    results += road_pictures.options_drawer(web, click_text, close_dialogs)
    results += road_pictures.float_window(web)
    results += road_pictures.record_views(web, click_text, close_dialogs, 2)
    return results


if __name__ == "__main__":
    sys.exit(main())
