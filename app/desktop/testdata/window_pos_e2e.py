#!/usr/bin/env python3
"""End-to-end checks of the main window's saved state, on the real program through WebDriver.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
A move and a float-mode resize (a drag on the float window's bottom edge, through XTest) are saved
in "window-pos.json" and restored at the next start; float mode round-trips through the file.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import (OUTCOME, WAIT_FOR_BRIDGE, WebDriver, check, free_port,  # noqa: E402
                        private_home, stop_driver, summary, wait_for_driver, xtest_drag)

APP_ID = "com.tolvane.jieqi.desktop"
QUIET = 0.9  # the save debounce and a margin


class Program:
    """One run of the program in a WebDriver session."""

    def __init__(self, program, port):
        self.web = WebDriver(port)
        self.web.start(program, ["--automation"])
        self.web.run(WAIT_FOR_BRIDGE)

    def call(self, name, args=None):
        got = self.web.run(OUTCOME, name, args or {})
        if not got["ok"]:
            raise RuntimeError(f"{name}: {got['error']}")
        return got["value"]

    def rect(self):
        return self.web.request("GET", f"/session/{self.web.session}/window/rect")

    def inner_width(self):
        return self.web.request("POST", f"/session/{self.web.session}/execute/sync",
                                {"script": "return window.innerWidth", "args": []})

    def wait_for(self, want, what):
        deadline = time.time() + 5
        while time.time() < deadline:
            got = what()
            if got == want:
                return got
            time.sleep(0.05)
        return what()

    def end(self):
        self.web.stop()
        time.sleep(0.5)


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        env = private_home(home)
        state_file = os.path.join(env["XDG_DATA_HOME"], APP_ID, "window-pos.json")

        def saved():
            with open(state_file) as f:
                return json.load(f)

        port = free_port()
        driver = subprocess.Popen([driver_binary, f"--port={port}"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        results = []
        try:
            wait_for_driver(port)
            first = Program(program, port)
            got = first.call("os_get_window_state")
            results.append(check("a first start is in the normal layout", got == {
                "floatMode": False, "floatBoardVisible": True, "prevWidth": None,
                "prevHeight": None}, got))
            got = first.call("os_get_window_size")
            results.append(check("at the Jieqi preset size", got == {"width": 916, "height": 668}, got))

            first.call("os_save_window_state",
                       {"floatMode": True, "floatBoardVisible": True, "chromeHeight": 102})
            first.call("plugin:window|set_min_size", {"value": {"width": 280, "height": 64}})
            first.call("plugin:window|set_max_size", {"value": {"width": 500, "height": 660}})
            first.call("os_set_window_size", {"width": 400, "height": 542})
            first.web.request("POST", f"/session/{first.web.session}/window/rect", {"x": 150, "y": 60})
            rect = first.wait_for({"x": 150, "y": 60, "width": 400, "height": 542}, first.rect)
            results.append(check("the float window is moved and sized", rect == {
                "x": 150, "y": 60, "width": 400, "height": 542}, rect))
            # Client height 642 asks for width (642 - 102) / 1.1 = 490 and height 490 × 1.1 + 102.
            xtest_drag(150 + 200, 60 + 540, 0, 100)
            rect = first.wait_for({"x": 150, "y": 60, "width": 490, "height": 641}, first.rect)
            results.append(check("a drag on the bottom edge keeps the board's shape", rect == {
                "x": 150, "y": 60, "width": 490, "height": 641}, rect))
            time.sleep(QUIET)
            got = saved()
            want = {"floatBoardVisible": True, "floatMode": True, "floatW": 490, "floatH": 641,
                    "prevW": 916.0, "prevH": 668.0, "x": 150, "y": 60}
            results.append(check("the move and the resize are saved", got == want, got))
            first.end()

            second = Program(program, port)
            rect = second.wait_for({"x": 150, "y": 60, "width": 490, "height": 641}, second.rect)
            results.append(check("the next start restores them", rect == {
                "x": 150, "y": 60, "width": 490, "height": 641}, rect))
            got = second.call("os_get_window_state")
            results.append(check("still floating", got == {
                "floatMode": True, "floatBoardVisible": True, "prevWidth": 916, "prevHeight": 668},
                got))
            got = second.call("os_get_float_width")
            results.append(check("the saved float width", got == 490, got))
            second.call("os_save_window_state",
                        {"floatMode": False, "floatBoardVisible": True, "chromeHeight": 0})
            time.sleep(QUIET)
            results.append(check("leaving float mode is saved", saved().get("floatMode") is False,
                                 saved()))
            second.end()

            third = Program(program, port)
            got = third.call("os_get_window_size")
            results.append(check("the start after that is in the normal layout",
                                 got == {"width": 916, "height": 668}, got))

            third.call("effect_login_window")
            # 480 × 640 asked for, held to the preset's minimum of 500 × 668, centred.
            rect = third.wait_for({"x": 390, "y": 66, "width": 500, "height": 668}, third.rect)
            results.append(check("the login layout is sized and centred", rect == {
                "x": 390, "y": 66, "width": 500, "height": 668}, rect))
            got = third.call("plugin:window|is_resizable")
            results.append(check("the login layout is not resizable", got is False, got))
            third.call("effect_restore_window", {"jieqi": False})
            # Centred on the 1280 × 800 screen.
            rect = third.wait_for({"x": 220, "y": 66, "width": 840, "height": 668}, third.rect)
            results.append(check("the normal layout is restored and centred", rect == {
                "x": 220, "y": 66, "width": 840, "height": 668}, rect))
            got = third.call("plugin:window|is_resizable")
            results.append(check("and resizable again", got is True, got))

            # The page hears of a new window size a moment after the window manager reports it.
            got = third.wait_for(840, third.inner_width)
            results.append(check("the page is as wide as the window", got == 840, got))
            third.call("effect_set_zoom_factor", {"factor": 0.5})
            got = third.wait_for(1680, third.inner_width)
            results.append(check("a zoom factor of 0.5 halves the content", got == 1680, got))
            rect = third.rect()
            results.append(check("and leaves the window's size", rect == {
                "x": 220, "y": 66, "width": 840, "height": 668}, rect))
            third.end()

            # The page's own float button: the saved float width of 490 with the board under the
            # title bar, tool bar and status line (36 + 28 + 38), then back to the normal size.
            fourth = Program(program, port)

            def size():
                return {k: v for k, v in fourth.rect().items() if k in ("width", "height")}
            fourth.wait_for({"width": 916, "height": 668}, size)
            fourth.web.click('[data-action="float"]')
            got = fourth.wait_for({"width": 490, "height": 102 + 539}, size)
            results.append(check("the page's float button gives the saved float size", got == {
                "width": 490, "height": 641}, got))
            fourth.web.click('[data-action="float"]')
            got = fourth.wait_for({"width": 916, "height": 668}, size)
            results.append(check("and leaving float mode gives the normal size back", got == {
                "width": 916, "height": 668}, got))
            fourth.end()
        finally:
            stop_driver(driver)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
