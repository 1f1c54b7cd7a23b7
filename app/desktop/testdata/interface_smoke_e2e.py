#!/usr/bin/env python3
"""The interface's page in the real program's WebKitGTK window, driven through WebDriver.

Run on an X display with a window manager (with_xvfb.sh). Arguments: the program, WebKitWebDriver.
Environment: TV_EMBEDDED_MANIFEST, the manifest of the embedded files the build wrote;
TV_SCREENSHOTS, the folder the screenshots go to.
"""
import os
import re
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_common import (OUTCOME, STEP_TIMEOUT, WAIT_FOR_VALUE, check,  # noqa: E402
                        private_home, screenshot, summary, xtest_click)
from desktop_launches import APP_SOCKET, separate_instance, wait_for_exit  # noqa: E402

# The bundles of the interface: script bundles, then style sheets.
SCRIPT_BUNDLES = [
    "index", "pkg-chess-shared", "pkg-chess-game", "pkg-chess-engine", "pkg-chess-library",
    "pkg-chess-manual", "pkg-chess-ui", "pkg-chess-bridge", "engine.worker", "vendor-vue",
    "vendor-router", "vendor-pinia", "vendor-tdesign", "vendor-tdesign-icons", "vendor-uplot",
    "vendor-howler", "fxp", "gif.worker", "rolldown-runtime", "add-computer", "arrow-up-down",
    "eye", "eye-off", "float-window", "lightning", "pin", "qq", "remote-control", "rotate-cw",
    "wechat",
]
STYLE_BUNDLES = ["index", "pkg-chess-ui", "vendor-tdesign", "vendor-uplot"]
# Files by kind, as the interface is built.
KINDS = {"html": 1, "js": 30, "css": 4, "webp": 154, "png": 1, "mp3": 7, "db": 1}

# The page once its own view is up: what a user sees first.
PAGE_STATE = """
const poll = () => {
  const title = document.querySelector('.title-bar .title');
  const images = [...document.images];
  if (!title || !images.every((i) => i.complete)) return setTimeout(poll, 50);
  // Two frames, so the screenshot shows what is drawn.
  requestAnimationFrame(() => requestAnimationFrame(() => done({
    href: location.href, title: document.title, appTitle: title.textContent,
    fallbackBar: !!document.querySelector('.fallback-titlebar'),
    view: !!document.querySelector('[data-view="game"]'),
    brokenImages: images.filter((i) => i.naturalWidth === 0).map((i) => i.src),
  })));
};
poll();
"""

# A worker script of the bundle, given its address: what it answers a search.
WORKER_ANSWER = """
const worker = new Worker(arguments[0], { type: 'module' });
const timer = setTimeout(() => done({ error: 'no answer' }), 10000);
const infos = [];
worker.onmessage = (e) => {
  if (e.data.type === 'info') return infos.push(e.data.info.depth);
  clearTimeout(timer); worker.terminate(); done({ ...e.data, infos });
};
worker.onerror = (e) => { clearTimeout(timer); done({ error: String(e.message) }); };
worker.postMessage({ type: 'search', searchId: 7, moves: ['h2e2'], options: { limits: { depth: 3 } },
                     fen: 'rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1' });
"""

# The GIF encoder's worker script of the bundle, given its address: one white 2 x 2 frame encoded.
GIF_WORKER_FRAME = """
const worker = new Worker(arguments[0]);
const timer = setTimeout(() => done({ error: 'no answer' }), 10000);
worker.onmessage = (e) => {
  clearTimeout(timer); worker.terminate();
  done({ head: String.fromCharCode(...e.data.data[0].slice(0, 6)), index: e.data.index });
};
worker.onerror = (e) => { clearTimeout(timer); done({ error: String(e.message) }); };
worker.postMessage({ index: 0, last: true, width: 2, height: 2, data: new Uint8ClampedArray(16).fill(255),
                     quality: 15, delay: 70, repeat: 0, transparent: null, dither: false,
                     globalPalette: false });
"""

# GBK text and a deflate stream, decoded as record files are.
DECODERS = """
const gbk = new TextDecoder('gbk').decode(new Uint8Array(arguments[0]));
const stream = new Blob([new Uint8Array(arguments[1])]).stream()
  .pipeThrough(new DecompressionStream('deflate'));
new Response(stream).text().then((inflated) => done({ gbk, inflated }),
                                 (err) => done({ gbk, error: String(err) }));
"""


def read_manifest(path):
    with open(path, encoding="utf-8") as f:
        return [line.split("\t")[0] for line in f if line.strip()]


def check_manifest(keys):
    results = []
    kinds = {}
    for key in keys:
        kinds[key.rsplit(".", 1)[-1]] = kinds.get(key.rsplit(".", 1)[-1], 0) + 1
    results.append(check("the embedded files are the interface's, by kind", kinds == KINDS, kinds))
    hashed = [(name, ext) for ext, names in (("js", SCRIPT_BUNDLES), ("css", STYLE_BUNDLES))
              for name in names]
    missing = [f"{name}.{ext}" for name, ext in hashed
               if not any(re.fullmatch(rf"/assets/{re.escape(name)}-[\w-]+\.{ext}", k)
                          for k in keys)]
    results.append(check("the manifest lists every bundle, its name carrying a hash",
                         not missing, missing))
    return results


def bundle_path(keys, name):
    return next(k for k in keys if re.fullmatch(rf"/assets/{re.escape(name)}-[\w-]+\.js", k))


def check_page(web, keys):
    results = []
    got = web.run(PAGE_STATE)
    screenshot(web, "game")
    results.append(check("the page is served from tvweb with its title",
                         got["href"] == "tvweb://localhost/#/index" and
                         got["title"] == "Tolvane象棋" and got["appTitle"] == "Tolvane揭棋", got))
    results.append(check("the page's own title bar replaces the fallback bar",
                         not got["fallbackBar"] and got["view"], got))
    results.append(check("every image of the game view loads", got["brokenImages"] == [], got))
    got = web.run(WORKER_ANSWER, bundle_path(keys, "engine.worker"))
    result = got.get("result") or {}
    results.append(check("the engine worker of the bundle answers a search with a move",
                         got.get("type") == "result" and got.get("searchId") == 7 and
                         got.get("infos") == [1, 2, 3] and result.get("depth") == 3 and
                         bool(re.fullmatch(r"[a-i]\d[a-i]\d", result.get("bestMove") or "")), got))
    got = web.run(GIF_WORKER_FRAME, bundle_path(keys, "gif.worker"))
    results.append(check("the GIF encoder's worker of the bundle encodes a frame",
                         got == {"head": "GIF89a", "index": 0}, got))
    text = "揭棋 records"
    got = web.run(DECODERS, list("棋谱".encode("gbk")), list(zlib.compress(text.encode())))
    results.append(check("GBK text and deflate streams are decoded",
                         got == {"gbk": "棋谱", "inflated": text}, got))
    return results


# The centre of an element of the page in window pixels.
CENTRE_OF = """
const r = document.querySelector(arguments[0]).getBoundingClientRect();
done({ x: (r.left + r.width / 2) * devicePixelRatio, y: (r.top + r.height / 2) * devicePixelRatio });
"""


def click_on_page(web, css):
    """A click of the user's pointer on the element, through XTest."""
    place = web.run(OUTCOME, "plugin:window|inner_position", {})["value"]
    centre = web.run(CENTRE_OF, css)
    xtest_click(place["x"] + round(centre["x"]), place["y"] + round(centre["y"]), 1)


def check_window_buttons(web, program, env):
    results = []
    click_on_page(web, '.title-bar [data-action="minimize"]')
    got = web.run(WAIT_FOR_VALUE, "plugin:window|is_minimized", {}, True)
    results.append(check("the title bar's minimise button minimises the window", got is True, got))
    # A second launch brings the window back.
    subprocess.run([program], env=env, timeout=STEP_TIMEOUT)
    web.run(WAIT_FOR_VALUE, "plugin:window|is_minimized", {}, False)
    click_on_page(web, '.title-bar [data-action="close"]')
    instance_socket = os.path.join(env["XDG_RUNTIME_DIR"], APP_SOCKET)
    wait_for_exit(instance_socket)
    results.append(check("the title bar's close button ends the program",
                         not os.path.exists(instance_socket), instance_socket))
    return results


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    keys = read_manifest(os.environ["TV_EMBEDDED_MANIFEST"])
    results = check_manifest(keys)
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
        env = private_home(home)
        with separate_instance(program, driver_binary, env) as (web, runtime, _):
            results += check_page(web, keys)
            results += check_window_buttons(web, program, dict(env, XDG_RUNTIME_DIR=runtime))
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
