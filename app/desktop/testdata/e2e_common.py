"""What the end-to-end checks of the desktop program share: a small WebDriver client, the
driver's start and end, XTest input, the checks' summary and the page scripts that call the
shell and wait for its answers and events."""
import base64
import ctypes
import json
import os
import socket
import subprocess
import time
import urllib.error
import urllib.request

STEP_TIMEOUT = 20


class WebDriver:
    """The few W3C WebDriver requests these checks need."""

    def __init__(self, port):
        self.base = f"http://127.0.0.1:{port}"
        self.session = None

    def request(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        req = urllib.request.Request(self.base + path, data=data, method=method,
                                     headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(req, timeout=STEP_TIMEOUT + 10) as reply:
                return json.loads(reply.read() or b"{}").get("value")
        except urllib.error.HTTPError as e:
            raise RuntimeError(f"{method} {path}: {e.read().decode(errors='replace')}") from None

    def start(self, binary, args):
        caps = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": binary, "args": args},
            "timeouts": {"script": STEP_TIMEOUT * 1000, "pageLoad": STEP_TIMEOUT * 1000},
        }}}
        self.session = self.request("POST", "/session", caps)["sessionId"]

    def run(self, script, *args):
        """Runs an async script; the page calls `done(value)` with the outcome."""
        body = {"script": "const done = arguments[arguments.length - 1];\n" + script,
                "args": list(args)}
        return self.request("POST", f"/session/{self.session}/execute/async", body)

    def click(self, css, wait_s=10):
        """Clicks the element that the selector finds, as the user's pointer would; an element not
        drawn yet (a page still starting on a loaded machine) is looked for again until `wait_s`
        is over."""
        deadline = time.monotonic() + wait_s
        while True:
            try:
                found = self.request("POST", f"/session/{self.session}/element",
                                     {"using": "css selector", "value": css})
                break
            except RuntimeError as e:
                if "no such element" not in str(e) or time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        element = next(iter(found.values()))
        self.request("POST", f"/session/{self.session}/element/{element}/click", {})

    def navigate(self, url):
        self.request("POST", f"/session/{self.session}/url", {"url": url})

    def stop(self):
        if self.session:
            try:
                self.request("DELETE", f"/session/{self.session}")
            except Exception:
                pass


def private_home(home):
    """The environment of a program whose home and XDG folders all lie in `home`."""
    env = dict(os.environ)
    for var in ("XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"):
        env[var] = os.path.join(home, var.lower())
        os.makedirs(env[var], mode=0o700)
    env["HOME"] = home
    return env


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_for_driver(port):
    deadline = time.time() + STEP_TIMEOUT
    while time.time() < deadline:
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("WebKitWebDriver did not start")


def stop_driver(driver):
    """Ends the WebKitWebDriver process, killing it when it does not end in time."""
    driver.terminate()
    try:
        driver.wait(timeout=5)
    except subprocess.TimeoutExpired:
        driver.kill()


class XTest:
    """Synthesised keyboard and pointer input on the X display, as the user's devices give it."""

    def __init__(self):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                ctypes.c_ulong]
        self.xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                                   ctypes.c_int, ctypes.c_ulong]
        self.xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int,
                                                   ctypes.c_ulong]
        self.x11.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x11.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
        self.x11.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(None)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.x11.XCloseDisplay(self.display)

    def keys(self, keysyms):
        """Presses the keys in order and releases them in reverse."""
        codes = [self.x11.XKeysymToKeycode(self.display, k) for k in keysyms]
        for code, down in [(c, 1) for c in codes] + [(c, 0) for c in reversed(codes)]:
            self.xtst.XTestFakeKeyEvent(self.display, code, down, 0)
        self.x11.XFlush(self.display)

    def type(self, text):
        """Types `text`, one key after the other; only characters whose keysym is their code and
        that need no Shift (lower-case letters, digits, "/", ".", "-")."""
        for ch in text:
            code = self.x11.XKeysymToKeycode(self.display, ord(ch))
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
            self.x11.XFlush(self.display)
            time.sleep(0.01)

    def move(self, x, y):
        self._send(lambda: self.xtst.XTestFakeMotionEvent(self.display, -1, x, y, 0))

    def button(self, button, down):
        self._send(lambda: self.xtst.XTestFakeButtonEvent(self.display, button, down, 0))

    def keyboard_taken(self):
        """Whether another program holds the keyboard, as the window manager does during a move."""
        root = self.x11.XDefaultRootWindow(self.display)
        taken = self.x11.XGrabKeyboard(self.display, root, 0, 1, 1, 0) != 0
        if not taken:
            self.x11.XUngrabKeyboard(self.display, 0)
        self.x11.XFlush(self.display)
        return taken

    def _send(self, event):
        event()
        self.x11.XFlush(self.display)
        time.sleep(0.03)


def press_keys(keysyms):
    with XTest() as xtest:
        xtest.keys(keysyms)


def type_text(text):
    with XTest() as xtest:
        xtest.type(text)


def window_titles():
    """The UTF-8 titles of the window manager's client windows."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)

    def prop(window, name, kind):
        got_type, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, rest, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        x11.XGetWindowProperty(display, window, x11.XInternAtom(display, name, 0), 0, 1 << 20,
                               0, x11.XInternAtom(display, kind, 0), ctypes.byref(got_type),
                               ctypes.byref(fmt), ctypes.byref(count), ctypes.byref(rest),
                               ctypes.byref(data))
        if not data.value:
            return None, 0
        return data, count.value

    titles = []
    clients, count = prop(x11.XDefaultRootWindow(display), b"_NET_CLIENT_LIST", b"WINDOW")
    if clients:
        windows = ctypes.cast(clients, ctypes.POINTER(ctypes.c_ulong))
        for i in range(count):
            name, length = prop(windows[i], b"_NET_WM_NAME", b"UTF8_STRING")
            if name:
                titles.append(ctypes.string_at(name, length).decode(errors="replace"))
                x11.XFree(name)
        x11.XFree(clients)
    x11.XCloseDisplay(display)
    return titles


def xtest_click(x, y, button):
    """Moves the pointer to (x, y) on the screen and clicks the button there."""
    with XTest() as xtest:
        xtest.move(x, y)
        xtest.button(button, 1)
        xtest.button(button, 0)


def xtest_drag(x, y, dx, dy, manager_moves=False):
    """A press of the first button at (x, y), a drag by (dx, dy) in steps and a release. When the
    press asks the window manager to move the window, the drag waits for the move to begin (the
    manager takes the keyboard then): motion before it would be lost on a busy machine."""
    with XTest() as xtest:
        xtest.move(x, y)
        xtest.button(1, 1)
        deadline = time.time() + STEP_TIMEOUT
        while manager_moves and not xtest.keyboard_taken() and time.time() < deadline:
            time.sleep(0.05)
        for i in range(1, 11):
            xtest.move(x + dx * i // 10, y + dy * i // 10)
        xtest.button(1, 0)


def screenshot(web, name):
    """The window's picture as name.png in the folder TV_SCREENSHOTS names, when it names one."""
    folder = os.environ.get("TV_SCREENSHOTS")
    if not folder:
        return
    os.makedirs(folder, exist_ok=True)
    # The driver now and then fails to take the picture ("unknown error") on a loaded machine:
    # tried again after the page has drawn two more frames, a few times at most.
    for tries_left in range(2, -1, -1):
        try:
            png = web.request("GET", f"/session/{web.session}/screenshot")
            break
        except RuntimeError as e:
            if "unknown error" not in str(e) or not tries_left:
                raise
            web.run("requestAnimationFrame(() => requestAnimationFrame(() => done(true)));")
    with open(os.path.join(folder, f"{name}.png"), "wb") as f:
        f.write(base64.b64decode(png))


def check(name, condition, detail):
    print(("PASS " if condition else "FAIL ") + name + ("" if condition else f": {detail}"))
    return bool(condition)


def summary(results):
    """Prints the count of passed and failed checks; the exit code of the run."""
    passed = sum(results)
    print(f"{passed} passed, {len(results) - passed} failed")
    return 0 if passed == len(results) else 1


# Page scripts run through WebDriver.run; each ends by calling done().
# The outcome of one call: {ok, value} or {ok, error}.
OUTCOME = """
window.tvShell.invoke(arguments[0], arguments[1]).then(
  (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));
"""

# The page's address once the shell's bridge is there.
WAIT_FOR_BRIDGE = """
const poll = () => (window.tvShell ? done(location.href) : setTimeout(poll, 50));
poll();
"""

# Listeners that record the events that arrive.
RECORD_EVENTS = """
window.received = window.received || {};
Promise.all(arguments[0].map((name) => window.tvShell.listen(name, (e) => {
  (window.received[name] = window.received[name] || []).push(e.payload);
}))).then(() => done('ok'), (err) => done('listen failed: ' + err));
"""

# Listeners that record the window events the page dispatches, under "page:" + name.
RECORD_PAGE_EVENTS = """
window.received = window.received || {};
for (const name of arguments[0]) {
  window.addEventListener(name, (e) => {
    (window.received['page:' + name] = window.received['page:' + name] || []).push(e.detail);
  });
}
done('ok');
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

# The payloads of one event received so far.
EVENTS_SO_FAR = """
done((window.received || {})[arguments[0]] || []);
"""

# Polls a call until it answers the wanted value.
WAIT_FOR_VALUE = """
const [name, args, wanted] = [arguments[0], arguments[1], arguments[2]];
const end = performance.now() + 10000;
const poll = () => window.tvShell.invoke(name, args).then((value) => {
  if (JSON.stringify(value) === JSON.stringify(wanted) || performance.now() > end) done(value);
  else setTimeout(poll, 50);
}, (error) => done({ error }));
poll();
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

# A call left running while the test acts on the desktop; its outcome is kept under a key.
START_CALL = """
const [key, name, args] = [arguments[0], arguments[1], arguments[2]];
window.calls = window.calls || {};
window.tvShell.invoke(name, args).then((value) => { window.calls[key] = { ok: true, value }; },
                                       (error) => { window.calls[key] = { ok: false, error }; });
done('started');
"""

# The outcome kept by START_CALL, once there.
WAIT_FOR_CALL = """
const poll = () => {
  const outcome = (window.calls || {})[arguments[0]];
  if (outcome) done(outcome); else setTimeout(poll, 50);
};
poll();
"""
