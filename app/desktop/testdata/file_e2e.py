"""The file commands in the real program: a path full of characters that a command interpreter
treats specially reaches the default handler as that one path, and showing an item without a
file manager on the session bus opens its folder."""
import os
import sys
import tempfile
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "testing"))

import handler_recorder  # noqa: E402
from desktop_launches import separate_instance  # noqa: E402
from e2e_common import OUTCOME, check, private_home, summary  # noqa: E402


def paths_of(starts):
    """The local paths of the file:// addresses the recorder was started with."""
    return [[urllib.parse.unquote(urllib.parse.urlsplit(arg).path) for arg in args]
            for args in starts]


def check_open_and_show(web, record, folder):
    results = []
    odd = os.path.join(folder, "a & b | c < d > e ^ f %PATH% g; $(id) `id`.txt")
    with open(odd, "w") as f:
        f.write("text\n")
    got = web.run(OUTCOME, "file_open_path", {"path": odd})
    results.append(check("file_open_path answers true", got == {"ok": True, "value": True}, got))
    got = paths_of(handler_recorder.starts(record, 1))
    results.append(check("the path reaches the default handler as exactly that path",
                         got == [[odd]], got))
    results.append(check("nothing else was started or made",
                         paths_of(handler_recorder.starts(record, 2, 1)) == [[odd]]
                         and sorted(os.listdir(folder)) == [os.path.basename(odd)],
                         os.listdir(folder)))

    item = os.path.join(folder, "sub folder", "game.pgn")
    os.makedirs(os.path.dirname(item))
    got = web.run(OUTCOME, "file_show_item_in_folder", {"path": item})
    results.append(check("file_show_item_in_folder answers true", got == {"ok": True, "value": True},
                         got))
    got = paths_of(handler_recorder.starts(record, 2))
    results.append(check("without a file manager the item's folder opens",
                         got[1:] == [[os.path.dirname(item)]], got))
    got = web.run(OUTCOME, "file_open_path", {"path": "a\0b"})
    results.append(check("a path holding NUL is refused before anything starts",
                         got == {"ok": False,
                                 "error": "strings passed to WinAPI cannot contain NULs"}
                         and len(handler_recorder.starts(record, 3, 1)) == 2, got))
    return results


def main():
    program, driver_binary = os.path.abspath(sys.argv[1]), sys.argv[2]
    with tempfile.TemporaryDirectory(ignore_cleanup_errors=True) as home, \
            tempfile.TemporaryDirectory() as folder:
        env = private_home(home)
        record = handler_recorder.install(env, mime_types=["text/plain", "inode/directory"])
        # No session bus, so no file manager answers: the folder goes to the default handler.
        with separate_instance(program, driver_binary, env,
                               DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent/bus") as (web, _, _):
            return summary(check_open_and_show(web, record, folder))


if __name__ == "__main__":
    sys.exit(main())
