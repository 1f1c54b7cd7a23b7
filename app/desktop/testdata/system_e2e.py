"""The system commands in the real program: the clipboard, the default handler, the file dialogs
answered from the keyboard, and the exit through the page."""
import itertools
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))

import handler_recorder  # noqa: E402
from desktop_launches import separate_instance  # noqa: E402
from e2e_common import (OUTCOME, START_CALL, STEP_TIMEOUT, WAIT_FOR_CALL, WAIT_FOR_VALUE,  # noqa: E402
                        check, press_keys, private_home, summary, type_text, window_titles)

ESCAPE = 0xFF1B
RETURN = 0xFF0D
CONTROL_L = 0xFFE3
CALL_KEYS = itertools.count()


def check_clipboard_and_opener(web, record):
    results = []
    text = "揭棋 系统命令\n第二行"
    got = web.run(OUTCOME, "os_write_clipboard", {"content": text})
    results.append(check("os_write_clipboard answers true", got == {"ok": True, "value": True},
                         got))
    got = web.run(OUTCOME, "plugin:clipboard-manager|read_text", {})
    results.append(check("the text written reads back from the clipboard",
                         got == {"ok": True, "value": text}, got))

    url = "https://example.com/a b?x=1&y=2;z=%41#top"
    got = web.run(OUTCOME, "os_open_external", {"url": url})
    results.append(check("os_open_external answers null", got == {"ok": True, "value": None},
                         got))
    got = handler_recorder.starts(record, 1)
    results.append(check("the address reaches the default handler unchanged, as one argument",
                         got == [[url]], got))
    got = web.run(OUTCOME, "os_open_external", {"url": "tv-nobody-handles://x"})
    results.append(check("an address no handler takes fails with its text",
                         not got["ok"] and got["error"].startswith("打开URL失败: ")
                         and len(got["error"]) > len("打开URL失败: "), got))
    results.append(check("nothing else was started", handler_recorder.starts(record, 2, 1)
                         == [[url]], handler_recorder.starts(record, 2, 0)))
    return results


def answer_dialog(web, command, args, keys=(), text="", title=None):
    """Starts a dialog command, waits until its dialog has the keyboard, types `text` and presses
    `keys`; returns the command's outcome and whether a window with `title` was open."""
    key = f"{command}-{next(CALL_KEYS)}"
    windows_before = len(window_titles())
    web.run(START_CALL, key, command, args)
    web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, False)
    deadline = time.time() + STEP_TIMEOUT
    while time.time() < deadline:
        titles = window_titles()
        if len(titles) > windows_before and (title is None or title in titles):
            break
        time.sleep(0.1)
    titled = title is None or title in window_titles()
    time.sleep(0.5)  # the dialog's entry takes the keyboard once it is drawn
    if text:
        # The whole name of a save dialog, not only its stem; an open dialog types into its
        # location entry, which takes a moment to appear.
        press_keys([CONTROL_L, ord("a") if "save" in command else ord("l")])
        time.sleep(0.5)
        type_text(text)
        time.sleep(0.5)  # the entry completes what was typed before it takes Return
    press_keys(list(keys))
    got = web.run(WAIT_FOR_CALL, key)
    web.run(WAIT_FOR_VALUE, "plugin:window|is_focused", {}, True)
    return got, titled


def check_dialogs(web, folder):
    results = []
    chosen = os.path.join(folder, "one.pgn")
    open(chosen, "w").close()
    cases = [
        ("a cancelled file picker answers null", "effect_select_file", {}, [ESCAPE], "", None,
         None),
        ("a cancelled multi-file picker answers an empty list", "effect_select_files", {},
         [ESCAPE], "", None, []),
        ("a cancelled folder picker answers null", "effect_select_directory", {}, [ESCAPE], "",
         None, None),
        ("the file picker answers the file typed in", "effect_select_file", {}, [RETURN],
         chosen, None, chosen),
        ("the save picker answers the path typed in", "effect_select_save_file", {}, [RETURN],
         os.path.join(folder, "saved.pgn"), None, os.path.join(folder, "saved.pgn")),
    ]
    for name, command, args, keys, text, title, wanted in cases:
        got, _ = answer_dialog(web, command, args, keys, text, title)
        results.append(check(name, got == {"ok": True, "value": wanted}, got))

    options = {"title": "导出棋谱", "defaultPath": "game.pgn",
               "filters": [{"name": "棋谱", "extensions": ["pgn"]}]}
    got, titled = answer_dialog(web, "dialog_show_save_dialog", {"options": options},
                                [RETURN], os.path.join(folder, "game.pgn"), title="导出棋谱")
    results.append(check("the save dialog carries the title it was given", titled,
                         window_titles()))
    results.append(check("the save dialog answers the path chosen",
                         got == {"ok": True, "value": os.path.join(folder, "game.pgn")}, got))
    results.append(check("a save dialog writes nothing",
                         sorted(os.listdir(folder)) == ["one.pgn"], os.listdir(folder)))
    return results


def exit_code_through_the_page(program, driver_binary, env, folder):
    """Runs the program behind a wrapper that writes its exit code; returns that code."""
    code_file = os.path.join(folder, "exit-code")
    wrapper = os.path.join(folder, "program-wrapper.sh")
    with open(wrapper, "w") as f:
        f.write(f'#!/bin/sh\n"{program}" "$@"\necho $? > "{code_file}"\n')
    os.chmod(wrapper, 0o755)
    with separate_instance(wrapper, driver_binary, env) as (web, _, _):
        try:
            web.run(START_CALL, "exit", "os_exit", {})
        except (RuntimeError, OSError):
            # The program may end before the driver has the script's answer; on a loaded
            # machine the driver may then not answer at all before the request times out.
            pass
        deadline = time.time() + STEP_TIMEOUT
        while not os.path.exists(code_file) and time.time() < deadline:
            time.sleep(0.1)
    with open(code_file) as f:
        return f.read().strip()


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    # Typed into the dialogs through the keyboard: only lower-case letters and digits.
    folder = f"/tmp/tvsystem{os.getpid()}"
    os.makedirs(folder)
    try:
        with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home:
            env = private_home(home)
            record = handler_recorder.install(env, schemes=["https"])
            results = []
            with separate_instance(program, driver_binary, env) as (web, _, _):
                results += check_clipboard_and_opener(web, record)
                results += check_dialogs(web, folder)
            code = exit_code_through_the_page(program, driver_binary, env, folder)
            results.append(check("os_exit ends the program with code 0", code == "0", code))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return summary(results)


if __name__ == "__main__":
    sys.exit(main())
