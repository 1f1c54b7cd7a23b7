#!/usr/bin/env python3
"""The main window's page comes back after WebKit's web process dies, and the day's app log says so.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
"""
import datetime
import os
import signal
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import STEP_TIMEOUT, check, private_home, summary  # noqa: E402
from desktop_launches import APP_SOCKET, instance_pid, separate_instance  # noqa: E402

# Whether the game view is drawn, waited for a while; a page still loading answers later.
GAME_VIEW = """
const end = performance.now() + 15000;
const poll = () => {
  if (document.querySelector('[data-view="game"]')) done(location.href);
  else if (performance.now() > end) done(null);
  else setTimeout(poll, 50);
};
poll();
"""


def web_processes(pid):
    """The WebKit web processes among the descendants of `pid`."""
    children = {}
    for entry in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        parent = int(stat[stat.rindex(")") + 2:].split()[1])
        children.setdefault(parent, []).append((int(entry), name))
    found, todo = [], [pid]
    while todo:
        for child, name in children.get(todo.pop(), []):
            todo.append(child)
            if name.startswith("WebKitWebProces"):
                found.append(child)
    return found


def log_path(program):
    day = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
    return os.path.join(os.path.dirname(program), "logs", f"app.{day}.log")


def log_size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def new_log_text(path, start, wanted):
    """What the log got after `start`, once it holds `wanted` (the writer thread is not waited)."""
    deadline = time.time() + STEP_TIMEOUT
    text = ""
    while time.time() < deadline and wanted not in text:
        time.sleep(0.1)
        with open(path, "rb") as f:
            f.seek(start)
            text = f.read().decode(errors="replace")
    return text


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    results = []
    log = log_path(program)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        with separate_instance(program, driver_binary, private_home(home)) as (web, runtime, _):
            before = web.run(GAME_VIEW)
            pid = instance_pid(os.path.join(runtime, APP_SOCKET))
            killed = web_processes(pid) if pid else []
            start = log_size(log)
            for child in killed:
                os.kill(child, signal.SIGKILL)
            results.append(check("the program's web process is found and killed",
                                 before and killed, (pid, killed, before)))
            # WebKit ends the WebDriver session with the page's process, so the page cannot be
            # asked; a view left without a page starts no process, the page loaded again does.
            started = []
            deadline = time.time() + STEP_TIMEOUT
            while not started and time.time() < deadline:
                time.sleep(0.2)
                started = [p for p in web_processes(pid) if p not in killed]
            results.append(check("the page is loaded again in a new web process", started,
                                 web_processes(pid)))
            wanted = "网页进程已结束 (crashed)，重新加载界面"
            text = new_log_text(log, start, wanted)
            results.append(check("the day's app log holds the warning",
                                 any(wanted in line and " WARN " in line
                                     for line in text.splitlines()), text))
            # Without its session the driver does not end the program.
            if pid:
                os.kill(pid, signal.SIGTERM)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
