#!/usr/bin/env python3
"""End-to-end checks of the desktop program, driven through WebKit's WebDriver.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
Every step has a time limit; the program, the driver and their folders are removed at the end.
"""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import (  # noqa: E402,F401
    EVENTS_SO_FAR, OUTCOME, RECORD_EVENTS, RECORD_PAGE_EVENTS, START_CALL, STEP_TIMEOUT,
    WAIT_FOR_BRIDGE, WAIT_FOR_CALL, WAIT_FOR_EVENT, WAIT_FOR_VALUE, WAIT_FOR_VALUE_OF, WebDriver,
    check, free_port, press_keys, private_home, stop_driver, summary, wait_for_driver, xtest_click,
    xtest_drag)
from desktop_launches import (APP_SOCKET, fatal_start_text, restart_outcome,  # noqa: E402
                              separate_instance, start_with_ctrl_f5_taken, start_without_display,
                              wait_for_exit)

CONTROL_L, F5, ESCAPE, RETURN, KEY_X = 0xFFE3, 0xFFC2, 0xFF1B, 0xFF0D, 0x78
CAPS_LOCK, NUM_LOCK = 0xFFE5, 0xFF7F


def install_fake_browser(home, env):
    """Makes a script that writes down the addresses it is given the user's handler of web and
    mail addresses; returns the file it writes them to."""
    opened = os.path.join(home, "opened.txt")
    script = os.path.join(home, "browser.sh")
    with open(script, "w") as f:
        f.write(f'#!/bin/sh\necho "$1" >> "{opened}"\n')
    os.chmod(script, 0o755)
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps)
    schemes = ["http", "https", "mailto"]
    with open(os.path.join(apps, "tv-test-browser.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Browser\nNoDisplay=true\n"
                f"Exec={script} %u\nMimeType=" +
                "".join(f"x-scheme-handler/{s};" for s in schemes) + "\n")
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" +
                "".join(f"x-scheme-handler/{s}=tv-test-browser.desktop\n" for s in schemes))
    return opened


def wait_for_lines(path, count):
    """The lines of the file once it has `count` of them, or what it has after the time limit."""
    deadline = time.time() + STEP_TIMEOUT
    lines = []
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                lines = f.read().split()
            if len(lines) >= count:
                break
        time.sleep(0.1)
    return lines


# Neither the page's own scripts nor a frame inside it see the native message handler.
HANDLER_REACH = """
const frame = document.createElement('iframe');
frame.srcdoc = '<p>inner</p>';
frame.onload = () => {
  const reach = (w) => { try { return !!(w.webkit && w.webkit.messageHandlers.tvshell); }
                         catch (err) { return false; } };
  done({ page: reach(window), frame: reach(frame.contentWindow),
         frameBridge: !!frame.contentWindow.tvShell });
  frame.remove();
};
document.body.appendChild(frame);
"""

# Whether the page's default actions are cancelled: the context menu, a built-in shortcut, a key
# of no shortcut.
DEFAULTS_CANCELLED = """
const cancelled = (target, event) => { target.dispatchEvent(event); return event.defaultPrevented; };
const key = (init) => new KeyboardEvent('keydown', { bubbles: true, cancelable: true, ...init });
done({
  contextMenu: cancelled(document.body,
                         new MouseEvent('contextmenu', { bubbles: true, cancelable: true })),
  reload: cancelled(document.body, key({ key: 'r', ctrlKey: true })),
  find: cancelled(document.body, key({ key: 'F', ctrlKey: true })),
  plainKey: cancelled(document.body, key({ key: 'a' })),
});
"""

# The trusted context-menu and key events that reach the page, and whether their default action
# was cancelled.
RECORD_INPUT = """
window.input = [];
for (const type of ['contextmenu', 'keydown']) {
  window.addEventListener(type, (e) => {
    if (e.isTrusted) window.input.push([type, e.key || '', e.defaultPrevented]);
  });
}
done('ok');
"""

# An element of the page that moves the window, as the page's title bar does.
DRAG_REGION = """
const bar = document.createElement('div');
bar.setAttribute('data-drag-region', '');
bar.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:36px;z-index:2147483647';
document.body.appendChild(bar);
done('ok');
"""

# A frame that loads a web page by itself, a link that opens a new window, a link in the page, a
# button that opens a window and a window opened unasked.
FRAME_AND_LINKS = """
const frame = document.createElement('iframe');
frame.src = 'https://example.com/frame';
document.body.appendChild(frame);
const links = [['blank-link', 'https://example.com/blank', '_blank'],
               ['same-link', 'https://example.com/same', '']];
const place = (element, i) => {
  element.style.cssText = 'position:fixed;left:200px;z-index:2147483647;font-size:32px;top:' +
    (150 + 80 * i) + 'px';
  document.body.appendChild(element);
};
links.forEach(([id, href, target], i) => {
  place(Object.assign(document.createElement('a'), { id, href, target, textContent: id }), i);
});
const button = Object.assign(document.createElement('button'), { id: 'open-button',
                                                                  textContent: 'open-button' });
button.onclick = () => window.open('https://example.com/opened');
place(button, links.length);
window.open('https://example.com/unasked');
done('ok');
"""

# How often a 10 ms timer fires in one second, and whether the page counts as hidden meanwhile.
TIMER_RATE = """
let fired = 0;
const end = performance.now() + 1000;
const tick = () => {
  fired++;
  if (performance.now() < end) setTimeout(tick, 10); else done({ fired, hidden: document.hidden });
};
tick();
"""


BOOKS_FAILURE = '扫描开局库失败: Sqlite("读取目录失败: Not a directory (os error 20)")'


def check_start_ups(program, driver_binary, env):
    """Start-ups beside the main session: failures with their texts, a taken shortcut, a scaled
    screen and a restart."""
    results = []
    code, stderr, crash = fatal_start_text(program, env)
    results.append(check("a log folder that cannot be made ends start-up with its text",
                         code != 0 and "app.log 初始化失败" in stderr and not crash,
                         (code, stderr, crash)))
    code, stderr, crash = fatal_start_text(program, env, blocked="books")
    results.append(check("a books folder that cannot be listed ends start-up with its text",
                         code != 0 and crash and BOOKS_FAILURE in stderr, (code, stderr, crash)))
    code, stderr = start_without_display(program, env)
    results.append(check("without a display start-up ends with its text",
                         code != 0 and
                         "failed to run the application: cannot open the display" in stderr,
                         (code, stderr)))
    running, text = start_with_ctrl_f5_taken(program, env)
    results.append(check("with Ctrl+F5 held by another program the program starts and warns",
                         running and "F5 全局快捷键注册失败" in text, (running, text)))
    link = "tolvane-jieqi://open/start.pgn"
    with separate_instance(program, driver_binary, env, [link], GDK_SCALE="2") as (scaled, _, _):
        window = scaled.run(OUTCOME, "plugin:window|scale_factor", {})
        page = scaled.run("done(window.devicePixelRatio)")
        # The page is the first listener and takes what the shell held for it.
        scaled.run(RECORD_PAGE_EVENTS, ["file-opened"])
        scaled.run(WAIT_FOR_EVENT, "page:file-opened", 1)
        time.sleep(0.7)
        opened = scaled.run(EVENTS_SO_FAR, "page:file-opened")
    results.append(check("the page is drawn at the window's scale factor",
                         window == {"ok": True, "value": 2} and page == 2, (window, page)))
    results.append(check("a deep link that starts the program reaches the page once",
                         opened == [[link]], opened))
    replaced, handed_over, output = restart_outcome(program, driver_binary, env)
    results.append(check("a restart ends the program and starts a new instance that takes "
                         "launches and Ctrl+F5",
                         replaced and handed_over and "F5 全局快捷键注册失败" not in output,
                         (replaced, handed_over, output)))
    return results


def check_commands(web):
    """The application's commands and the permission check of the shell's services."""
    results = []
    got = web.run(OUTCOME, "setting_get", {})
    results.append(check("a command answers", got["ok"] and isinstance(got["value"], dict), got))
    got = web.run(OUTCOME, "no_such_command", {})
    results.append(check("an unknown command is refused",
                         got == {"ok": False, "error": "Command no_such_command not found"}, got))
    got = web.run(OUTCOME, "manual_get", {"id": 5})
    results.append(check("arguments of the wrong type are refused",
                         not got["ok"] and got["error"].startswith(
                             "invalid args `id` for command `manual_get`: invalid type"), got))
    got = web.run(OUTCOME, "manual_get", {})
    results.append(check("missing arguments are refused",
                         got == {"ok": False,
                                 "error": "command manual_get missing required key id"}, got))
    got = web.run(OUTCOME, "plugin:dialog|message", {})
    results.append(check("a service outside the table is refused",
                         got == {"ok": False, "error": "plugin:dialog|message not allowed"}, got))
    got = web.run(OUTCOME, "plugin:os|platform", {})
    results.append(check("an admitted service answers",
                         got == {"ok": True, "value": "linux"}, got))
    got = web.run(OUTCOME, "internal:start_dragging", {})
    results.append(check("the page cannot call the shell's internal names",
                         got == {"ok": False, "error": "internal:start_dragging not allowed"}, got))
    got = web.run(HANDLER_REACH)
    results.append(check("only the relay reaches the message handler",
                         got == {"page": False, "frame": False, "frameBridge": False}, got))
    web.run(OUTCOME, "plugin:event|emit", {"event": "echo", "payload": {"n": 1}})
    got = web.run(WAIT_FOR_EVENT, "echo", 1)
    results.append(check("an event reaches the page", got == [{"n": 1}], got))
    return results


def check_services(web, env):
    """What the shell's services answer the page."""
    app_data = os.path.join(env["XDG_DATA_HOME"], "com.tolvane.jieqi.desktop")
    unavailable = " is not available on this platform"
    results = []
    for key, args, wanted in [
        ("plugin:app|name", {}, {"ok": True, "value": "Tolvane揭棋"}),
        ("plugin:app|version", {}, {"ok": True, "value": "1.1.0"}),
        ("plugin:app|identifier", {}, {"ok": True, "value": "com.tolvane.jieqi.desktop"}),
        ("plugin:window|title", {}, {"ok": True, "value": "Tolvane揭棋"}),
        ("plugin:window|is_decorated", {}, {"ok": True, "value": False}),
        ("plugin:window|get_all_windows", {}, {"ok": True, "value": ["main"]}),
        ("plugin:webview|get_all_webviews", {},
         {"ok": True, "value": [{"label": "main", "windowLabel": "main"}]}),
        ("plugin:os|family", {}, {"ok": True, "value": "unix"}),
        ("plugin:path|resolve_directory", {"directory": "appData"},
         {"ok": True, "value": app_data}),
        ("plugin:fs|exists", {"path": "storage", "options": {"baseDir": "appData"}},
         {"ok": True, "value": True}),
        ("plugin:fs|read_text_file", {"path": "/etc/hostname"},
         {"ok": False, "error": "forbidden path: /etc/hostname"}),
        ("plugin:log|log", {"level": 3, "message": "from the page"}, {"ok": True, "value": None}),
        ("plugin:menu|new", {}, {"ok": False, "error": "plugin:menu|new" + unavailable}),
        ("plugin:tray|new", {}, {"ok": False, "error": "plugin:tray|new" + unavailable}),
    ]:
        got = web.run(OUTCOME, key, args)
        results.append(check(f"{key} answers as this shell does", got == wanted, got))
    web.run(OUTCOME, "plugin:window|set_always_on_top", {"value": True})
    got = web.run(WAIT_FOR_VALUE, "plugin:window|is_always_on_top", {}, True)
    results.append(check("an admitted window command takes effect", got is True, got))
    return results


def check_input(web):
    """The web view's own context menu and shortcuts, and the page's title bar."""
    results = []
    got = web.run(DEFAULTS_CANCELLED)
    results.append(check("the context menu and built-in shortcuts do nothing",
                         got == {"contextMenu": True, "reload": True, "find": True,
                                 "plainKey": False}, got))
    # A context menu would take the keyboard: the key after the right-click reaches the page only
    # when no menu opened.
    web.run(RECORD_INPUT)
    place = web.run(OUTCOME, "plugin:window|inner_position", {})["value"]
    size = web.run(OUTCOME, "plugin:window|inner_size", {})["value"]
    xtest_click(place["x"] + size["width"] // 2, place["y"] + size["height"] // 2, 3)
    time.sleep(0.3)
    press_keys([KEY_X])
    got = web.run(WAIT_FOR_VALUE_OF, "input", 2)
    results.append(check("a right-click opens no context menu",
                         got == [["contextmenu", "", True], ["keydown", "x", False]], got))
    web.run(DRAG_REGION)
    before = web.run(OUTCOME, "plugin:window|outer_position", {})["value"]
    place = web.run(OUTCOME, "plugin:window|inner_position", {})["value"]
    xtest_drag(place["x"] + 300, place["y"] + 18, 60, 40, manager_moves=True)
    moved = {"x": before["x"] + 60, "y": before["y"] + 40}
    got = web.run(WAIT_FOR_VALUE, "plugin:window|outer_position", {}, moved)
    results.append(check("a drag on the page's title bar moves the window", got == moved,
                         (before, got)))
    return results


def check_links(web, opened):
    """What reaches the system browser, and that the view never leaves the application's page."""
    results = []
    got = web.run(OUTCOME, "plugin:shell|open", {"path": "file:///etc/passwd"})
    results.append(check("the open service refuses what is no web, mail or phone address",
                         got == {"ok": False, "error": "scope not allowed: file:///etc/passwd"},
                         got))
    web.run(OUTCOME, "plugin:shell|open", {"path": "mailto:someone@example.com"})
    web.run(FRAME_AND_LINKS)
    for element in ("#blank-link", "#same-link", "#open-button"):
        web.click(element)
    wait_for_lines(opened, 4)
    time.sleep(0.5)
    got = wait_for_lines(opened, 4)
    results.append(check("clicked links, a clicked window and the open service reach the system "
                         "browser; a frame's page and an unasked window do not",
                         sorted(got) == ["https://example.com/blank", "https://example.com/opened",
                                         "https://example.com/same",
                                         "mailto:someone@example.com"], got))
    href = web.run(WAIT_FOR_BRIDGE)
    results.append(check("the view stays on the application's page",
                         href == "tvweb://localhost/#/index", href))
    return results


def check_clipboard_and_dialogs(web, record_dir):
    """The clipboard round trip and the file dialogs, answered from the keyboard."""
    results = []
    text = "揭棋 clipboard\n"
    web.run(OUTCOME, "plugin:clipboard-manager|write_text", {"text": text})
    got = web.run(OUTCOME, "plugin:clipboard-manager|read_text", {})
    results.append(check("text written to the clipboard reads back",
                         got == {"ok": True, "value": text}, got))
    image = {"width": 2, "height": 1, "rgba": [255, 0, 0, 255, 0, 0, 255, 128]}
    web.run(OUTCOME, "plugin:clipboard-manager|write_image", {"image": image})
    got = web.run(OUTCOME, "plugin:clipboard-manager|read_image", {})
    results.append(check("an image written to the clipboard reads back as RGBA",
                         got == {"ok": True, "value": image}, got))
    got = web.run(OUTCOME, "plugin:clipboard-manager|write_image",
                  {"image": dict(image, rgba=[0, 0, 0, 255])})
    results.append(check("an image whose pixels do not fill it is refused",
                         got == {"ok": False, "error": "image data length 4 does not match 8"},
                         got))

    chosen = os.path.join(record_dir, "棋局.pgn")
    for name, key, options, answer_key, wanted in [
        ("a cancelled open dialog answers null", "plugin:dialog|open", {"title": "打开棋谱"},
         ESCAPE, None),
        ("a save dialog answers the default path it was given", "plugin:dialog|save",
         {"defaultPath": chosen}, RETURN, chosen),
    ]:
        # The dialog has the keyboard once the main window has lost it.
        web.run(START_CALL, key, key, {"options": options})
        web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, False)
        press_keys([answer_key])
        got = web.run(WAIT_FOR_CALL, key)
        results.append(check(name, got == {"ok": True, "value": wanted}, got))
        web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, True)
    return results


def check_hand_over(web, program, env, record_dir):
    """Later launches, deep links and the global shortcut, while the start-up record is in."""
    results = []
    web.run(OUTCOME, "plugin:window|minimize", {})
    web.run(WAIT_FOR_VALUE, "plugin:window|is_minimized", {}, True)
    got = web.run(TIMER_RATE)
    results.append(check("a minimised page keeps its timers at full rate",
                         got["hidden"] and got["fired"] >= 50, got))
    second = subprocess.run([program, "game.pgn", "notes.txt"], cwd=record_dir, env=env,
                            timeout=STEP_TIMEOUT, capture_output=True)
    results.append(check("a second launch hands over and ends", second.returncode == 0,
                         second.stderr.decode(errors="replace")))
    got = web.run(WAIT_FOR_EVENT, "file-opened", 1)
    results.append(check("the second launch's record reaches the page as file-opened",
                         got == [[os.path.join(record_dir, "game.pgn")]], got))
    got = web.run(WAIT_FOR_VALUE, "plugin:window|is_minimized", {}, False)
    results.append(check("a second launch restores the minimised window", got is False, got))

    link = "tolvane-jieqi://open/game.pgn?id=7"
    subprocess.run([program, "notes.txt"], env=env, timeout=STEP_TIMEOUT)
    # Opened as the desktop opens it: through the entry that names the program as the scheme's
    # handler.
    subprocess.run(["gio", "open", link], env=env, timeout=STEP_TIMEOUT)
    got = web.run(WAIT_FOR_EVENT, "file-opened", 2)
    results.append(check("a deep link reaches the page once, as its address",
                         got[1:] == [[link]], got))

    press_keys([F5])
    press_keys([CONTROL_L, F5])
    web.run(WAIT_FOR_EVENT, "bridge-toggle", 1)
    time.sleep(0.3)
    got = web.run(EVENTS_SO_FAR, "bridge-toggle")
    results.append(check("Ctrl+F5 emits one bridge-toggle, F5 alone none", got == [None], got))
    for lock in (CAPS_LOCK, NUM_LOCK):
        press_keys([lock])
        press_keys([CONTROL_L, F5])
        press_keys([lock])
    got = web.run(WAIT_FOR_EVENT, "bridge-toggle", 3)
    results.append(check("Ctrl+F5 emits with Caps Lock or Num Lock on", got == [None] * 3, got))
    got = web.run(EVENTS_SO_FAR, "file-opened")
    results.append(check("a launch without records or links hands nothing over",
                         len(got) == 2, got))
    return results


def check_other_origin(web):
    """A page of the tvweb scheme at another host reaches nothing of the application."""
    results = []
    web.navigate("tvweb://elsewhere/")
    href = web.run(WAIT_FOR_BRIDGE)
    got = web.run(OUTCOME, "setting_get", {})
    results.append(check("another origin cannot call the application's commands",
                         href.startswith("tvweb://elsewhere/") and not got["ok"], (href, got)))
    got = web.run(OUTCOME, "plugin:os|platform", {})
    results.append(check("another origin cannot call the shell's services", not got["ok"], got))
    return results


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        env = private_home(home)
        opened = install_fake_browser(home, env)
        record_dir = os.path.join(home, "records")
        os.makedirs(record_dir)
        results = check_start_ups(program, driver_binary, env)
        port = free_port()
        driver = subprocess.Popen([driver_binary, f"--port={port}"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        web = WebDriver(port)
        try:
            wait_for_driver(port)
            web.start(program, ["--automation", "Opening.PGN", "readme.txt"])
            href = web.run(WAIT_FOR_BRIDGE)
            results.append(check("page served from tvweb", href.startswith("tvweb://localhost/"),
                                 href))
            # The page is the first listener and takes what the shell held for it; the test's own
            # listeners come after it.
            web.run(RECORD_PAGE_EVENTS, ["file-opened"])
            got = web.run(WAIT_FOR_EVENT, "page:file-opened", 1)
            results.append(check("the start-up record reaches the page as file-opened",
                                 got == [["Opening.PGN"]], got))
            web.run(RECORD_EVENTS, ["file-opened", "bridge-toggle", "echo"])
            results += check_commands(web)
            results += check_services(web, env)
            results += check_input(web)
            results += check_links(web, opened)
            results += check_clipboard_and_dialogs(web, record_dir)
            results += check_hand_over(web, program, env, record_dir)
            results += check_other_origin(web)
        finally:
            web.stop()
            wait_for_exit(os.path.join(env["XDG_RUNTIME_DIR"], APP_SOCKET))
            stop_driver(driver)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
