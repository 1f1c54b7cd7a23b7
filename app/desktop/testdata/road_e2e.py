#!/usr/bin/env python3
"""The assistant's road in the real program, on a real X server, driven through WebDriver on its
own page: the built engine in the engine list as a user's earlier run left it, the command
contract of the interface answered by the real program, a game client's window in the scheme
editor's live preview, and a picture of every view for review.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
Environment: TV_DRAVONIX, the built engine; TV_FAKE_GAME_CLIENT, the fake game client;
TV_CONTRACT_CASES, the contract table; TV_SCREENSHOTS, the folder the pictures go to.
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import (OUTCOME, WAIT_FOR_VALUE, check, private_home,  # noqa: E402
                        screenshot, summary)
from desktop_launches import separate_instance  # noqa: E402

APP_ID = "com.tolvane.jieqi.desktop"
ENGINE_ID = "road-dravonix"
CLIENT_TITLE = "揭棋对局 路测"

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


def seed_engine_store(env, engine):
    """The engine list and the chosen Jieqi engine as an earlier run of the user leaves them."""
    storage = os.path.join(env["XDG_DATA_HOME"], APP_ID, "storage")
    os.makedirs(storage)
    record = {"comm": "process", "engineId": ENGINE_ID, "name": "dravonix", "path": engine,
              "protocol": "uci"}
    with open(os.path.join(storage, "engine.json"), "w", encoding="utf-8") as f:
        json.dump({"engines": [record]}, f)
    with open(os.path.join(storage, "setting.json"), "w", encoding="utf-8") as f:
        json.dump({"engine": {"activeEngineIdJieqi": ENGINE_ID}}, f)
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
    """连线 → a new scheme for the game client's window: the live preview shows it."""
    client = os.environ["TV_FAKE_GAME_CLIENT"]
    proc = subprocess.Popen([client, "--title", CLIENT_TITLE, "--position", "700,100"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    try:
        ready = {}
        for line in proc.stdout:
            ready = json.loads(line)
            if "ready" in ready:
                break
        results = [check("the fake game client is on the screen", ready.get("ready") is True,
                         ready)]
        web.run(CLICK_TEXT, '[data-menu="连线"]', "连线")
        opened = web.run(SHOWN, '[data-dialog="scheme-editor"]')
        web.run(CLICK_TEXT, '[data-action="new-scheme"]', "新建方案")
        web.run(CLICK_SHOWN, '[data-field="windowTitle"] .t-input')
        chosen = web.run(CLICK_TEXT, ".t-select-option", CLIENT_TITLE)
        shown = web.run(SHOWN, "[data-preview-picture]")
        screenshot(web, "scheme-editor-preview")
        results.append(check("the scheme editor lists the game client's window and previews it",
                             opened is not None and chosen and shown is not None,
                             {"editor": opened is not None, "listed": chosen,
                              "preview": shown is not None}))
        web.run(CLOSE_DIALOGS)
        return results
    finally:
        proc.kill()
        proc.wait()


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    with open(os.environ["TV_CONTRACT_CASES"], encoding="utf-8") as f:
        cases = json.load(f)
    results = []
    # The contract table starts from a new user's empty stores.
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        with separate_instance(program, driver_binary, private_home(home)) as (web, _, _):
            results += check_contract(web, cases)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        env = private_home(home)
        record = seed_engine_store(env, os.environ["TV_DRAVONIX"])
        with separate_instance(program, driver_binary, env) as (web, _, _):
            results += check_views(web)
            results += check_engine_list(web, record)
            results += check_scheme_preview(web)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
