#!/usr/bin/env python3
"""End-to-end checks of the desktop program, driven through WebKit's WebDriver.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
Every step has a time limit; the program, the driver and their folders are removed at the end.
"""
import contextlib
import ctypes
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import (STEP_TIMEOUT, WebDriver, check, free_port, press_keys,  # noqa: E402,F401
                        stop_driver, summary, wait_for_driver, xtest_click, xtest_drag)


def wait_for_exit(instance_socket):
    """The program removes its single-instance socket when it ends."""
    deadline = time.time() + STEP_TIMEOUT
    while os.path.exists(instance_socket) and time.time() < deadline:
        time.sleep(0.1)


CONTROL_L, F5, ESCAPE, RETURN, KEY_X = 0xFFE3, 0xFFC2, 0xFF1B, 0xFF0D, 0x78
CAPS_LOCK, NUM_LOCK = 0xFFE5, 0xFF7F


def start_with_ctrl_f5_taken(program, env):
    """Starts the program while another client holds Ctrl+F5; returns whether it came up and
    what it wrote to standard output by then."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                             ctypes.c_int, ctypes.c_int, ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    control_mask = 1 << 2
    x11.XGrabKey(display, x11.XKeysymToKeycode(display, F5), control_mask,
                 x11.XDefaultRootWindow(display), 0, 1, 1)
    x11.XSync(display, 0)
    with tempfile.TemporaryDirectory() as runtime, tempfile.TemporaryFile() as out:
        own = dict(env, XDG_RUNTIME_DIR=runtime)
        proc = subprocess.Popen([program], env=own, stdout=out, stderr=subprocess.STDOUT)
        warning = "F5 全局快捷键注册失败（可能有实例已在运行）: "
        deadline = time.time() + STEP_TIMEOUT
        text = ""
        while time.time() < deadline and proc.poll() is None and warning not in text:
            time.sleep(0.1)
            out.seek(0)
            text = out.read().decode(errors="replace")
        running = proc.poll() is None
        proc.terminate()
        proc.wait(timeout=STEP_TIMEOUT)
    x11.XCloseDisplay(display)
    return running, text


def fatal_start_text(program, env):
    """Starts a copy of the program whose log folder cannot be made; returns its exit code,
    standard error and whether a crash log appeared."""
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(program))
        shutil.copy2(program, copy)
        with open(os.path.join(folder, "logs"), "w"):
            pass
        run = subprocess.run([copy], cwd=folder, env=env, timeout=STEP_TIMEOUT,
                             capture_output=True)
        crash = any(os.path.exists(os.path.join(folder, p, "crash.log")) for p in ("", "logs"))
        return run.returncode, run.stderr.decode(errors="replace"), crash


def start_without_display(program, env):
    """Starts the program with no display to open; returns its exit code and standard error."""
    with tempfile.TemporaryDirectory() as runtime:
        own = {k: v for k, v in env.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        own["XDG_RUNTIME_DIR"] = runtime
        run = subprocess.run([program], env=own, timeout=STEP_TIMEOUT, capture_output=True)
        return run.returncode, run.stderr.decode(errors="replace")


APP_SOCKET = "com.tolvane.jieqi.desktop.sock"


@contextlib.contextmanager
def separate_instance(program, driver_binary, env, **extra_env):
    """The program in a WebDriver session of its own, the first instance in a runtime folder of
    its own; yields the driver client, the runtime folder and the file of the program's output."""
    with tempfile.TemporaryDirectory() as runtime, tempfile.NamedTemporaryFile() as out:
        own = dict(env, XDG_RUNTIME_DIR=runtime, **extra_env)
        port = free_port()
        driver = subprocess.Popen([driver_binary, f"--port={port}"], env=own, stdout=out,
                                  stderr=subprocess.STDOUT)
        web = WebDriver(port)
        try:
            wait_for_driver(port)
            web.start(program, ["--automation"])
            web.run(WAIT_FOR_BRIDGE)
            yield web, runtime, out.name
        finally:
            web.stop()
            wait_for_exit(os.path.join(runtime, APP_SOCKET))
            stop_driver(driver)


def instance_pid(instance_socket):
    """The process that listens on the single-instance socket, or None."""
    try:
        with socket.socket(socket.AF_UNIX) as s:
            s.connect(instance_socket)
            pid, _, _ = struct.unpack("3i", s.getsockopt(socket.SOL_SOCKET, socket.SO_PEERCRED,
                                                         struct.calcsize("3i")))
            return pid
    except OSError:
        return None


def restart_outcome(program, driver_binary, env):
    """Restarts a separate instance through the page; returns whether a new process took over
    the single-instance socket, whether it took a launch's hand-over, and its output."""
    with separate_instance(program, driver_binary, env) as (web, runtime, output):
        instance_socket = os.path.join(runtime, APP_SOCKET)
        first = instance_pid(instance_socket)
        try:
            web.run(START_CALL, "restart", "plugin:process|restart", {})
        except RuntimeError:
            pass  # the program may end before the driver has the script's answer
        deadline = time.time() + STEP_TIMEOUT
        pid = first
        while pid in (first, None) and time.time() < deadline:
            time.sleep(0.1)
            pid = instance_pid(instance_socket)
        if pid in (first, None):
            return False, False, ""
        launch = subprocess.run([program, "after-restart.pgn"], timeout=STEP_TIMEOUT,
                                env=dict(env, XDG_RUNTIME_DIR=runtime))
        time.sleep(1)
        with open(output, errors="replace") as f:
            text = f.read()
        os.kill(pid, signal.SIGTERM)
        while os.path.exists(f"/proc/{pid}") and time.time() < deadline:
            time.sleep(0.1)
        os.unlink(instance_socket)
        return True, launch.returncode == 0, text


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


# Page-side helpers: listeners that record what arrives.
RECORD_EVENTS = """
window.received = window.received || {};
Promise.all(arguments[0].map((name) => window.tvShell.listen(name, (e) => {
  (window.received[name] = window.received[name] || []).push(e.payload);
}))).then(() => done('ok'), (err) => done('listen failed: ' + err));
"""

# Waits are bounded well inside the script time-out, so a check that fails reports what it got.
WAIT_FOR_EVENT = """
const [name, count] = [arguments[0], arguments[1]];
const end = performance.now() + 10000;
const poll = () => {
  const got = (window.received || {})[name] || [];
  if (got.length >= count || performance.now() > end) done(got); else setTimeout(poll, 50);
};
poll();
"""

OUTCOME = """
window.tvShell.invoke(arguments[0], arguments[1]).then(
  (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));
"""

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

WAIT_FOR_VALUE = """
const [name, args, wanted] = [arguments[0], arguments[1], arguments[2]];
const end = performance.now() + 10000;
const poll = () => window.tvShell.invoke(name, args).then((value) => {
  if (JSON.stringify(value) === JSON.stringify(wanted) || performance.now() > end) done(value);
  else setTimeout(poll, 50);
}, (error) => done({ error }));
poll();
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

# A call left running while the test acts on the desktop; its outcome is kept under a key.
START_CALL = """
const [key, name, args] = [arguments[0], arguments[1], arguments[2]];
window.calls = window.calls || {};
window.tvShell.invoke(name, args).then((value) => { window.calls[key] = { ok: true, value }; },
                                       (error) => { window.calls[key] = { ok: false, error }; });
done('started');
"""

WAIT_FOR_CALL = """
const poll = () => {
  const outcome = (window.calls || {})[arguments[0]];
  if (outcome) done(outcome); else setTimeout(poll, 50);
};
poll();
"""

# A frame that loads a web page by itself, a link that opens a new window and a link in the page.
FRAME_AND_LINKS = """
const frame = document.createElement('iframe');
frame.src = 'https://example.com/frame';
document.body.appendChild(frame);
const links = [['blank-link', 'https://example.com/blank', '_blank'],
               ['same-link', 'https://example.com/same', '']];
links.forEach(([id, href, target], i) => {
  const a = Object.assign(document.createElement('a'), { id, href, target, textContent: id });
  a.style.cssText = 'position:fixed;left:200px;z-index:2147483647;font-size:32px;top:' +
    (150 + 80 * i) + 'px';
  document.body.appendChild(a);
});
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

# A page value once it holds `count` entries, or as it is after three seconds.
WAIT_FOR_VALUE_OF = """
const end = performance.now() + 3000;
const poll = () => {
  const value = window[arguments[0]] || [];
  if (value.length >= arguments[1] || performance.now() > end) done(value);
  else setTimeout(poll, 50);
};
poll();
"""

# An element of the page that moves the window, as the page's title bar does.
DRAG_REGION = """
const bar = document.createElement('div');
bar.setAttribute('data-drag-region', '');
bar.style.cssText = 'position:fixed;left:0;top:0;width:100%;height:36px;z-index:2147483647';
document.body.appendChild(bar);
done('ok');
"""

EVENTS_SO_FAR = """
done((window.received || {})[arguments[0]] || []);
"""

WAIT_FOR_BRIDGE = """
const poll = () => (window.tvShell ? done(location.href) : setTimeout(poll, 50));
poll();
"""


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        env = dict(os.environ)
        for var in ("XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
            env[var] = os.path.join(home, var.lower())
            os.makedirs(env[var], mode=0o700)
        env["HOME"] = home
        opened = install_fake_browser(home, env)
        port = free_port()
        driver = subprocess.Popen([driver_binary, f"--port={port}"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        web = WebDriver(port)
        results = []
        code, stderr, crash = fatal_start_text(program, env)
        results.append(check("a log folder that cannot be made ends start-up with its text",
                             code != 0 and "app.log 初始化失败" in stderr and not crash,
                             (code, stderr, crash)))
        code, stderr = start_without_display(program, env)
        results.append(check("without a display start-up ends with its text",
                             code != 0 and
                             "failed to run the application: cannot open the display" in stderr,
                             (code, stderr)))
        running, text = start_with_ctrl_f5_taken(program, env)
        results.append(check("with Ctrl+F5 held by another program the program starts and warns",
                             running and "F5 全局快捷键注册失败" in text, (running, text)))
        with separate_instance(program, driver_binary, env, GDK_SCALE="2") as (scaled, _, _):
            window = scaled.run(OUTCOME, "plugin:window|scale_factor", {})
            page = scaled.run("done(window.devicePixelRatio)")
        results.append(check("the page is drawn at the window's scale factor",
                             window == {"ok": True, "value": 2} and page == 2, (window, page)))
        replaced, handed_over, output = restart_outcome(program, driver_binary, env)
        results.append(check("a restart ends the program and starts a new instance that takes "
                             "launches and Ctrl+F5",
                             replaced and handed_over and "F5 全局快捷键注册失败" not in output,
                             (replaced, handed_over, output)))
        try:
            wait_for_driver(port)
            web.start(program, ["--automation", "Opening.PGN", "readme.txt"])
            href = web.run(WAIT_FOR_BRIDGE)
            results.append(check("page served from tvweb", href.startswith("tvweb://localhost/"), href))
            web.run(RECORD_EVENTS, ["file-opened", "bridge-toggle", "echo"])

            got = web.run(WAIT_FOR_EVENT, "file-opened", 1)
            results.append(check("the start-up record reaches the page as file-opened",
                                 got == [["Opening.PGN"]], got))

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
            results.append(check("an admitted service answers", got == {"ok": True, "value": "linux"}, got))

            app_data = os.path.join(env["XDG_DATA_HOME"], "com.tolvane.jieqi.desktop")
            unavailable = " is not available on this platform"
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
                ("plugin:log|log", {"level": 3, "message": "from the page"},
                 {"ok": True, "value": None}),
                ("plugin:menu|new", {}, {"ok": False, "error": "plugin:menu|new" + unavailable}),
                ("plugin:tray|new", {}, {"ok": False, "error": "plugin:tray|new" + unavailable}),
            ]:
                got = web.run(OUTCOME, key, args)
                results.append(check(f"{key} answers as this shell does", got == wanted, got))

            web.run(OUTCOME, "plugin:window|set_always_on_top", {"value": True})
            got = web.run(WAIT_FOR_VALUE, "plugin:window|is_always_on_top", {}, True)
            results.append(check("an admitted window command takes effect", got is True, got))

            got = web.run(DEFAULTS_CANCELLED)
            results.append(check("the context menu and built-in shortcuts do nothing",
                                 got == {"contextMenu": True, "reload": True, "find": True,
                                         "plainKey": False}, got))

            # A context menu would take the keyboard: the key after the right-click reaches the
            # page only when no menu opened.
            web.run(RECORD_INPUT)
            place = web.run(OUTCOME, "plugin:window|inner_position", {})["value"]
            size = web.run(OUTCOME, "plugin:window|inner_size", {})["value"]
            xtest_click(place["x"] + size["width"] // 2, place["y"] + size["height"] // 2, 3)
            time.sleep(0.3)
            press_keys([KEY_X])
            got = web.run(WAIT_FOR_VALUE_OF, "input", 2)
            results.append(check("a right-click opens no context menu",
                                 got == [["contextmenu", "", True], ["keydown", "x", False]], got))

            got = web.run(OUTCOME, "internal:start_dragging", {})
            results.append(check("the page cannot call the shell's internal names",
                                 got == {"ok": False,
                                         "error": "internal:start_dragging not allowed"}, got))
            web.run(DRAG_REGION)
            before = web.run(OUTCOME, "plugin:window|outer_position", {})["value"]
            place = web.run(OUTCOME, "plugin:window|inner_position", {})["value"]
            xtest_drag(place["x"] + 300, place["y"] + 18, 60, 40)
            got = web.run(WAIT_FOR_VALUE, "plugin:window|outer_position", {},
                          {"x": before["x"] + 60, "y": before["y"] + 40})
            results.append(check("a drag on the page's title bar moves the window",
                                 got == {"x": before["x"] + 60, "y": before["y"] + 40},
                                 (before, got)))

            got = web.run(HANDLER_REACH)
            results.append(check("only the relay reaches the message handler",
                                 got == {"page": False, "frame": False, "frameBridge": False}, got))

            web.run(OUTCOME, "plugin:event|emit", {"event": "echo", "payload": {"n": 1}})
            got = web.run(WAIT_FOR_EVENT, "echo", 1)
            results.append(check("an event reaches the page", got == [{"n": 1}], got))

            got = web.run(OUTCOME, "plugin:shell|open", {"path": "file:///etc/passwd"})
            results.append(check("the open service refuses what is no web, mail or phone address",
                                 got == {"ok": False, "error": "scope not allowed: file:///etc/passwd"},
                                 got))
            web.run(OUTCOME, "plugin:shell|open", {"path": "mailto:someone@example.com"})
            web.run(FRAME_AND_LINKS)
            web.click("#blank-link")
            web.click("#same-link")
            got = wait_for_lines(opened, 3)
            time.sleep(0.5)
            got = wait_for_lines(opened, 3)
            results.append(check("clicked links and the open service reach the system browser, "
                                 "a frame's page does not",
                                 sorted(got) == ["https://example.com/blank",
                                                 "https://example.com/same",
                                                 "mailto:someone@example.com"], got))
            href = web.run(WAIT_FOR_BRIDGE)
            results.append(check("the view stays on the application's page",
                                 href == "tvweb://localhost/", href))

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
                                 got == {"ok": False,
                                         "error": "image data length 4 does not match 8"}, got))

            record_dir = os.path.join(home, "records")
            os.makedirs(record_dir)
            web.run(START_CALL, "open", "plugin:dialog|open", {"options": {"title": "打开棋谱"}})
            web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, False)
            press_keys([ESCAPE])
            got = web.run(WAIT_FOR_CALL, "open")
            results.append(check("a cancelled open dialog answers null",
                                 got == {"ok": True, "value": None}, got))
            web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, True)
            web.run(START_CALL, "save", "plugin:dialog|save",
                    {"options": {"defaultPath": os.path.join(record_dir, "棋局.pgn")}})
            web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, False)
            press_keys([RETURN])
            got = web.run(WAIT_FOR_CALL, "save")
            results.append(check("a save dialog answers the default path it was given",
                                 got == {"ok": True, "value": os.path.join(record_dir, "棋局.pgn")},
                                 got))
            web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, True)

            web.run(OUTCOME, "plugin:window|minimize", {})
            web.run(WAIT_FOR_VALUE, "plugin:window|is_minimized", {}, True)
            got = web.run(TIMER_RATE)
            results.append(check("a minimised page keeps its timers at full rate",
                                 got["hidden"] and got["fired"] >= 50, got))
            second = subprocess.run([program, "game.pgn", "notes.txt"], cwd=record_dir, env=env,
                                    timeout=STEP_TIMEOUT, capture_output=True)
            results.append(check("a second launch hands over and ends", second.returncode == 0,
                                 second.stderr.decode(errors="replace")))
            got = web.run(WAIT_FOR_EVENT, "file-opened", 2)
            results.append(check("the second launch's record reaches the page as file-opened",
                                 got[1:] == [[os.path.join(record_dir, "game.pgn")]], got))
            got = web.run(WAIT_FOR_VALUE, "plugin:window|is_minimized", {}, False)
            results.append(check("a second launch restores the minimised window", got is False, got))

            link = "tolvane-jieqi://open/game.pgn?id=7"
            subprocess.run([program, "notes.txt"], env=env, timeout=STEP_TIMEOUT)
            # Opened as the desktop opens it: through the entry that names the program as the
            # scheme's handler.
            subprocess.run(["gio", "open", link], env=env, timeout=STEP_TIMEOUT)
            got = web.run(WAIT_FOR_EVENT, "file-opened", 3)
            results.append(check("a deep link reaches the page once, as its address",
                                 got[2:] == [[link]], got))

            press_keys([F5])
            press_keys([CONTROL_L, F5])
            got = web.run(WAIT_FOR_EVENT, "bridge-toggle", 1)
            time.sleep(0.3)
            got = web.run(EVENTS_SO_FAR, "bridge-toggle")
            results.append(check("Ctrl+F5 emits one bridge-toggle, F5 alone none", got == [None], got))
            for lock in (CAPS_LOCK, NUM_LOCK):
                press_keys([lock])
                press_keys([CONTROL_L, F5])
                press_keys([lock])
            got = web.run(WAIT_FOR_EVENT, "bridge-toggle", 3)
            results.append(check("Ctrl+F5 emits with Caps Lock or Num Lock on",
                                 got == [None] * 3, got))
            got = web.run(EVENTS_SO_FAR, "file-opened")
            results.append(check("a launch without records or links hands nothing over",
                                 len(got) == 3, got))

            web.navigate("tvweb://elsewhere/")
            href = web.run(WAIT_FOR_BRIDGE)
            got = web.run(OUTCOME, "setting_get", {})
            results.append(check("another origin cannot call the application's commands",
                                 href.startswith("tvweb://elsewhere/") and not got["ok"], (href, got)))
            got = web.run(OUTCOME, "plugin:os|platform", {})
            results.append(check("another origin cannot call the shell's services",
                                 not got["ok"], got))
        finally:
            web.stop()
            wait_for_exit(os.path.join(env["XDG_RUNTIME_DIR"], APP_SOCKET))
            stop_driver(driver)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
