#!/usr/bin/env python3
"""The interface's layout as WebKitGTK draws it in the real program's window at its default size,
at the smallest size the window may be made and in float mode: the game view's panels with moves
played and an engine analysing, and every dialog of the title bar, each checked for controls that
reach beyond their panel, dialog or the window, controls out of reach once scrolled to, drawn over
each other or under something else, and texts broken onto a second line; each pictured for review.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
Environment: TV_DRAVONIX, the built engine; TV_SCREENSHOTS, the folder the pictures go to.
"""
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import OUTCOME, check, private_home, screenshot, summary  # noqa: E402
from desktop_launches import separate_instance  # noqa: E402
from road_bridge import ANALYSIS, CLICK  # noqa: E402
from road_e2e import CLICK_TEXT, CLOSE_DIALOGS, HIDDEN, SHOWN  # noqa: E402

APP_ID = "com.tolvane.jieqi.desktop"
ENGINE_ID = "fit-dravonix"
START = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w"
# The window's size when no earlier run left one.
DEFAULT_SIZE = {"width": 916, "height": 668}
# The narrowest the window's own limits let it be made; its height is fixed.
SMALLEST_SIZE = {"width": 500, "height": 668}


def record(i):
    tree = {"rootId": "root", "initialFen": START,
            "nodes": {"root": {"id": "root", "fen": START, "children": []}}}
    return {"manualId": f"r{i}", "name": f"TV_20261231_0930{i:02d}", "fen": START,
            "moveTree": tree, "metadata": {"Mode": "bridge"}}


def seed_stores(env, engine):
    """The built engine chosen for Jieqi and a page of records, as an earlier run leaves them."""
    storage = os.path.join(env["XDG_DATA_HOME"], APP_ID, "storage")
    os.makedirs(storage)
    files = {
        "engine.json": {"engines": [{"comm": "process", "engineId": ENGINE_ID, "name": "dravonix",
                                     "path": engine, "protocol": "uci"}]},
        "setting.json": {"engine": {"activeEngineIdJieqi": ENGINE_ID}},
        "manual.json": {"manuals": [record(i) for i in range(10)]},
    }
    for name, value in files.items():
        with open(os.path.join(storage, name), "w", encoding="utf-8") as f:
            json.dump(value, f)


# What of a view lies outside the window, reaches past what clips it without scrolling (its panel,
# its dialog), sits out of reach once scrolled to, is drawn over another control or lies under
# something else, and what of the texts of arguments[1] breaks onto a second line. The view is the
# element of arguments[0], or the dialog or drawer that holds it, whose header then stays in sight
# at each control.
FIT_FAULTS = """
const [css, lines] = [arguments[0], arguments[1]];
const inside = (b, o) => b.top >= o.top - 0.5 && b.left >= o.left - 0.5 &&
  b.bottom <= o.bottom + 0.5 && b.right <= o.right + 0.5;
const screen = { top: 0, left: 0, bottom: innerHeight, right: innerWidth };
const found = document.querySelector(css);
if (!found) return done([`${css} not shown`]);
const view = found.closest('.t-dialog, .t-drawer__content-wrapper') ?? found;
const header = view.querySelector('.t-dialog__header, .t-drawer__header');
// A control by its own mark or its wrapper's, else by its text.
const name = (e) => {
  for (const m of [e, e.parentElement]) {
    const mark = [...m.attributes].find((a) => a.name.startsWith('data-') && a.value);
    if (mark) return `[${mark.name}="${mark.value}"]`;
  }
  return e.textContent.trim().slice(0, 20) || String(e.getAttribute('class')) || e.tagName;
};
const faults = [];
if (!inside(view.getBoundingClientRect(), screen)) faults.push('beyond the window');
const CONTROLS = '.t-button, .t-input, .t-select, .t-switch, .t-checkbox, .t-radio-button, ' +
  '.t-input-number, .t-textarea, .t-pagination, .t-slider, .t-tabs__nav-item, .t-radio, .t-link, ' +
  'button, canvas[data-board], [data-item]';
const controls = [...view.querySelectorAll(CONTROLS)].filter((c) =>
  c.checkVisibility() && c.getBoundingClientRect().width > 0 && !c.parentElement.closest(CONTROLS));
const scrolls = (e) => [getComputedStyle(e).overflowX, getComputedStyle(e).overflowY]
  .some((o) => o === 'auto' || o === 'scroll');
// The ancestors up to the view that clip an element, nearest first.
const clips = (c) => {
  const boxes = [];
  for (let e = c.parentElement; e && e !== view.parentElement; e = e.parentElement) {
    if (e === view || getComputedStyle(e).overflow !== 'visible') boxes.push(e);
  }
  return boxes;
};
const cut = (box, e) => {
  const o = e.getBoundingClientRect();
  return { left: Math.max(box.left, o.left), top: Math.max(box.top, o.top),
           right: Math.min(box.right, o.right), bottom: Math.min(box.bottom, o.bottom) };
};
// At rest: what the user cannot scroll to must lie inside what clips it, up to the nearest
// element that scrolls; what shows of two controls must not overlap.
const scrollers = [...view.querySelectorAll('*')].filter(scrolls);
for (const e of [...controls, ...scrollers]) {
  const clip = clips(e).find((c) => scrolls(c) || !inside(e.getBoundingClientRect(), c.getBoundingClientRect()));
  if (clip && !scrolls(clip)) faults.push(`${name(e)} beyond ${clip === view ? 'its view' : name(clip)}`);
}
const shown = controls.map((c) => clips(c).reduce(cut, c.getBoundingClientRect()));
for (let i = 0; i < controls.length; i++) {
  for (let j = i + 1; j < controls.length; j++) {
    const [a, b] = [shown[i], shown[j]];
    const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
    const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
    if (w > 1 && h > 1) faults.push(`${name(controls[i])} over ${name(controls[j])}`);
  }
}
// Scrolled to, each control shows whole in the window and in what scrolls it, and the pointer at
// its middle meets it; the scroll positions are put back after.
const places = [view, ...view.querySelectorAll('*')].map((e) => [e, e.scrollLeft, e.scrollTop]);
for (const c of controls) {
  c.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  const box = c.getBoundingClientRect();
  if (!inside(box, screen)) faults.push(`${name(c)} beyond the window once scrolled to`);
  const clip = clips(c).find((e) => scrolls(e) && !inside(box, e.getBoundingClientRect()));
  if (clip) faults.push(`${name(c)} out of reach in ${name(clip)}`);
  const hit = document.elementFromPoint((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  if (!c.contains(hit)) faults.push(`${name(c)} under ${hit ? name(hit) : 'nothing'}`);
  if (header && !inside(header.getBoundingClientRect(), screen)) faults.push(`header out of view at ${name(c)}`);
}
for (const [e, left, top] of places) [e.scrollLeft, e.scrollTop] = [left, top];
// The texts that must not break onto a second line.
for (const e of lines ? view.querySelectorAll(lines) : []) {
  const texts = document.createTreeWalker(e, NodeFilter.SHOW_TEXT);
  for (let text = texts.nextNode(); text; text = texts.nextNode()) {
    const range = document.createRange();
    range.selectNodeContents(text);
    const tops = new Set([...range.getClientRects()].filter((r) => r.width > 0).map((r) => Math.round(r.top)));
    if (tops.size > 1) faults.push(`${text.textContent.trim()} broken onto lines`);
  }
}
done(faults);
"""

# Closes the drawers that are open, as their close buttons do, and the board's menu, as a click
# elsewhere does.
CLOSE_DRAWERS = """
for (const b of document.querySelectorAll('.t-drawer__close-btn')) if (b.checkVisibility()) b.click();
if (document.querySelector('[data-menu="board"]')) document.body.click();
done(true);
"""

# Opens the board's menu with the pointer's other button at the board's last point, near the
# window's bottom right corner.
BOARD_MENU = """
const box = document.querySelector('[data-view="game"] canvas[data-board]').getBoundingClientRect();
document.querySelector('[data-view="game"] canvas[data-board]').dispatchEvent(new MouseEvent(
  'contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: box.right - 20,
                   clientY: box.bottom - 20 }));
done(true);
"""

# Once no animation runs (dialogs faded in, menus gone), two frames later.
STILL = """
const end = performance.now() + 5000;
const poll = () => {
  if (document.getAnimations().some((a) => a.playState === 'running') && performance.now() < end)
    return setTimeout(poll, 50);
  requestAnimationFrame(() => requestAnimationFrame(() => done(true)));
};
poll();
"""

# Moves that stay legal whatever the face-down pieces turn out to be: each mover is still face
# down and moves as the piece of its start square; five rounds fill the moves panel past its height.
MOVES = ["b2e2", "b7e7", "h2h5", "h7g7", "a3a4", "a6a5", "i3i4", "i6i5", "c3c4", "c6c5"]
# The board's points in the canvas at the window's default size: the top left one, and the step.
BOARD_POINTS = {"left": 35, "top": 31, "step": 57}

# Clicks a move's two points on the board as the pointer does; the count of moves in the list once
# it grew by one, or after 5 s.
PLAY = """
const [points, move] = [arguments[0], arguments[1]];
const canvas = document.querySelector('[data-view="game"] canvas[data-board]');
const box = canvas.getBoundingClientRect();
const count = () => document.querySelectorAll('[data-panel="moves"] .move[data-ply]').length;
const before = count();
for (const at of [0, 2]) {
  const [file, rank] = ['abcdefghi'.indexOf(move[at]), Number(move[at + 1])];
  canvas.dispatchEvent(new MouseEvent('click', {
    bubbles: true, clientX: box.left + points.left + points.step * file,
    clientY: box.top + points.top + points.step * (9 - rank) }));
}
const end = performance.now() + 5000;
const poll = () => (count() > before || performance.now() > end ? done(count()) : setTimeout(poll, 50));
poll();
"""

# The game view's panels, checked with moves played and an engine analysing, and the texts in them
# that keep to one line.
PANELS = [
    ("game view", '[data-view="game"]', None),
    ("title bar", ".title-bar", "[data-menu]"),
    ("moves panel", '[data-panel="moves"]', None),
    ("engine panel", '[data-panel="engine"]', ".mode, .summary span, [data-line] span"),
    ("hidden-piece pool", '[data-panel="pool"]', "[data-pool]"),
    ("status bar", '[data-panel="status"]', None),
]

# Each dialog, drawer or menu: the steps that open it from the game view (a title bar menu, a menu item,
# a control, the board's menu), its element, the element that shows it is up, and the texts in it that keep to one
# line.
DIALOGS = [
    ("record-list", [("menu", "棋谱"), ("item", "棋谱列表")], '[data-dialog="record-list"]',
     '[data-record="r9"]', "[data-column], th"),
    ("record-editor", [("menu", "棋谱"), ("item", "棋谱列表"),
                       ("click", '[data-record="r0"] [data-action="preview-record"]')],
     '[data-dialog="record-editor"]', '[data-list="record-moves"]', ".t-form__label"),
    ("scheme-editor", [("menu", "连线")], '[data-dialog="scheme-editor"]', '[data-field="scheme"]',
     ".field > span"),
    ("engine-settings", [("menu", "引擎")], '[data-dialog="engine-settings"]', ".t-select", None),
    ("engine-options", [("menu", "引擎"), ("click", '[data-action="edit-engine"]')],
     '[data-drawer="engine-options"]', "[data-option]", None),
    ("settings", [("menu", "设置")], '[data-dialog="settings"]', ".t-select", None),
    ("time-schemes", [("menu", "设置"), ("click", '[data-action="time-schemes"]')],
     '[data-dialog="time-schemes"]', ".t-input", None),
    ("editor", [("menu", "局面"), ("item", "编辑局面")], '[data-dialog="editor"]', "canvas", None),
    ("help", [("menu", "帮助"), ("item", "在线文档")], '[data-dialog="help"]', ".t-button", None),
    ("board-menu", [("board-menu", None)], '[data-menu="board"]', "[data-item]", "[data-item]"),
]


# The float layout's parts, and the float window's sizes: the width it opens at when none was saved
# (with the board under the bars), its narrowest with the board, and its narrowest without.
FLOAT_PANELS = [
    ("float view", '[data-view="game"]', None),
    ("float title bar", ".title-bar", "[data-menu]"),
    ("float tool bar", '[data-float="toolbar"]', '[data-float="toolbar"] .t-button'),
    ("float status line", '[data-float="status"]', None),
]
FLOAT_SIZES = [("float", True, 400), ("narrowest float", True, 280),
               ("narrowest float without the board", False, 280)]

# The window's inner size once it is the size asked for, or after 5 s.
RESIZED = """
const want = arguments[0];
const end = performance.now() + 5000;
const poll = () => (innerWidth === want.width && innerHeight === want.height || performance.now() > end
  ? done({ width: innerWidth, height: innerHeight }) : setTimeout(poll, 50));
poll();
"""

# Whether the float layout shows the board.
FLOAT_BOARD = "done(document.querySelector('[data-view=\"game\"] canvas[data-board]') !== null);"
# The float window's height at a width: its bars, and the board under them when it shows.
FLOAT_HEIGHT = """
const [width, board] = [arguments[0], arguments[1]];
const bars = ['.title-bar', '[data-float="toolbar"]', '[data-float="status"]']
  .reduce((sum, css) => sum + document.querySelector(css).getBoundingClientRect().height, 0);
done(Math.round(bars) + (board ? Math.round(1.1 * width) : 0));
"""


def resize(web, size):
    web.run(OUTCOME, "os_set_window_size", size)
    got = web.run(RESIZED, size)
    web.run(STILL)
    return got


def take_step(web, step):
    kind, what = step
    if kind == "board-menu":
        web.run(BOARD_MENU)
    elif kind == "menu":
        web.run(CLICK_TEXT, f'[data-menu="{what}"]', what)
    elif kind == "item":
        web.run(CLICK_TEXT, ".t-dropdown__item", what)
        web.run(HIDDEN, ".t-dropdown__item")
    else:
        web.run(CLICK, what)


def check_game_view(web):
    size = web.run("done({ width: innerWidth, height: innerHeight });")
    results = [check("the window opens at its default size", size == DEFAULT_SIZE, size)]
    # Picked again by hand, as a user does: the selector then shows the engine's name.
    web.click('[data-control="engine-selector"]')
    web.run(CLICK_TEXT, ".t-select-option", "dravonix")
    web.run(HIDDEN, ".t-select-option")
    played = [web.run(PLAY, BOARD_POINTS, move) for move in MOVES]
    results.append(check("the moves clicked on the board fill the moves panel",
                         played == list(range(1, len(MOVES) + 1)), played))
    web.run(CLICK, '[data-setting="analysisMode"]')
    shown = web.run(ANALYSIS)
    results.append(check("the engine panel shows the chosen engine's analysis lines",
                         shown["lines"], shown))
    web.run(STILL)
    return results


def check_panels(web, panels, size):
    screenshot(web, f"game-{size.replace(' ', '-')}")
    results = []
    for name, css, lines in panels:
        faults = web.run(FIT_FAULTS, css, lines)
        results.append(check(f"the {name} fits at the {size} size, its controls apart",
                             faults == [], faults))
    return results


def check_dialogs(web, size, dialogs=DIALOGS):
    results = []
    for name, steps, view, shows, lines in dialogs:
        for step in steps:
            take_step(web, step)
        up = web.run(SHOWN, f"{view} {shows}")
        web.run(STILL)
        screenshot(web, f"dialog-{name}-{size.replace(' ', '-')}")
        faults = web.run(FIT_FAULTS, view, lines) if up is not None else ["not shown"]
        results.append(check(f"the {name} view fits the window at the {size} size, its controls "
                             "apart and in reach", faults == [], faults))
        web.run(CLOSE_DRAWERS)
        web.run(CLOSE_DIALOGS)
    return results


def check_float(web):
    web.click('[data-action="float"]')
    web.run(SHOWN, '[data-float="toolbar"]')
    results = []
    for size, board, width in FLOAT_SIZES:
        want = {"width": width, "height": web.run(FLOAT_HEIGHT, width, board)}
        if board != web.run(FLOAT_BOARD):
            # The page sizes the window itself when the board is shown or hidden.
            web.click('[data-float-action="board"]')
            got = web.run(RESIZED, want)
            web.run(STILL)
        else:
            got = resize(web, want)
        results.append(check(f"the float window is made {size}", got == want, got))
        # The title bar's menus are gone in float mode: of the dialogs, only the board's menu opens.
        menus = [d for d in DIALOGS if d[0] == "board-menu"] if board else []
        results += check_panels(web, FLOAT_PANELS, size) + check_dialogs(web, size, menus)
    return results


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        env = private_home(home)
        seed_stores(env, os.environ["TV_DRAVONIX"])
        with separate_instance(program, driver_binary, env) as (web, _, _):
            web.run(SHOWN, '[data-view="game"] canvas[data-board]')
            results = check_game_view(web)
            results += check_panels(web, PANELS, "default") + check_dialogs(web, "default")
            got = resize(web, SMALLEST_SIZE)
            results.append(check("the window is made its smallest", got == SMALLEST_SIZE, got))
            results += check_panels(web, PANELS, "smallest") + check_dialogs(web, "smallest")
            results += check_float(web)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
