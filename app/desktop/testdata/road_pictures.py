"""The views of the road that a new user meets, each opened by its own control, checked for
what it must show and pictured (after two animation frames) for review: the board picker, the
discovery notice, the engine's options drawer, the float window with and without its board,
the record list and the record editor."""
from e2e_common import check, screenshot
from road_bridge import CLICK, TEXT

# Waits up to 10 s for an element, then two animation frames; its text, or null.
SHOWN = """
const end = performance.now() + 10000;
const poll = () => {
  const element = [...document.querySelectorAll(arguments[0])].find((e) => e.checkVisibility());
  if (!element && performance.now() < end) return setTimeout(poll, 50);
  requestAnimationFrame(() => requestAnimationFrame(() => done(element ? element.textContent : null)));
};
poll();
"""

# How many elements of a selector there are once there are `count`, or after 10 s.
COUNT = """
const end = performance.now() + 10000;
const poll = () => {
  const n = document.querySelectorAll(arguments[0]).length;
  if (n >= arguments[1] || performance.now() > end) done(n); else setTimeout(poll, 50);
};
poll();
"""


def pictured(web, css, name):
    """The text of a view once shown, pictured as `name`."""
    text = web.run(SHOWN, css)
    if text is not None:
        screenshot(web, name)
    return text


def board_picker(web):
    """选择棋盘: the boards of the window, and the one chosen named on the control."""
    web.run(CLICK, '[data-action="board-picker"]')
    shown = pictured(web, '[data-part="board-choice"]', "board-picker")
    web.run(CLICK, '[data-part="board-choice"]')
    label = web.run(TEXT, '[data-action="board-picker"]', "棋盘1")
    return [check("选择棋盘 lists the window's board and names the chosen one 棋盘1",
                  shown is not None and label == "棋盘1", {"choice": shown, "label": label})]


def discovery_notice(web, title):
    """Before any connection to it, the notice that offers a game window found in the
    background (a window once connected is not offered again)."""
    text = pictured(web, '[data-notice="discover"]', "discovery-notice")
    return [check("the discovery notice offers the game window with 连线, 观战 and 不再提醒",
                  text is not None and all(w in text for w in (title, "连线", "观战", "不再提醒")),
                  text)]


def options_drawer(web, click_text, close_dialogs):
    """引擎 → 编辑: the engine's options drawer."""
    click_text('[data-menu="引擎"]', "引擎")
    web.run(CLICK, '[data-action="edit-engine"]')
    text = pictured(web, '[data-drawer="engine-options"]', "engine-options-drawer")
    web.run(CLICK, ".t-drawer .t-drawer__close-btn")
    close_dialogs()
    return [check("引擎 → 编辑 opens the engine's options drawer", text is not None, text)]


def float_window(web):
    """The float window with its board, then without it, then back to the normal window."""
    web.run(CLICK, '[data-action="float"]')
    with_board = pictured(web, ".float-board-area", "float-with-board")
    web.run(CLICK, '[data-float-action="board"]')
    hidden = web.run(TEXT, '[data-float-action="board"]', "显示棋盘")
    pictured(web, '[data-float="toolbar"]', "float-without-board")
    web.run(CLICK, '[data-float-action="leave"]')
    back = web.run(SHOWN, '[data-menu="连线"]')
    return [check("the float window shows its board, hides it and gives the normal window back",
                  with_board is not None and hidden == "显示棋盘" and back is not None,
                  {"board": with_board, "toggle": hidden, "back": back})]


def record_views(web, click_text, close_dialogs, games):
    """棋谱 → 棋谱列表 lists the bridge's games; 预览 shows one in the record editor."""
    click_text('[data-menu="棋谱"]', "棋谱")
    click_text(".t-dropdown__item", "棋谱列表")
    rows = web.run(COUNT, '[data-dialog="record-list"] [data-record][data-mode="bridge"]', games)
    pictured(web, '[data-dialog="record-list"] [data-cover="drawn"]', "record-list")
    web.run(CLICK, '[data-record][data-mode="bridge"] [data-action="preview-record"]')
    moves = web.run(COUNT, '[data-dialog="record-editor"] [data-list="record-moves"] li[data-ply]', 1)
    pictured(web, '[data-dialog="record-editor"]', "record-editor")
    close_dialogs()
    return [check(f"棋谱列表 lists the bridge's {games} games and 预览 shows one's moves",
                  rows == games and moves > 0, {"rows": rows, "moves": moves})]
