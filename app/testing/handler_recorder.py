"""A stand-in for the desktop's default applications: installed into a private XDG data folder as
the handler of the given address schemes and file types, it writes down the arguments of every
start as one JSON line and does nothing else.

Run as a program it is the recorder itself: handler_recorder.py RECORD ARG..."""
import json
import os
import sys
import time

ENTRY = "tv-test-recorder.desktop"


def install(env, schemes=(), mime_types=()):
    """Makes the recorder the default handler of `schemes` and `mime_types` for programs started
    with `env` (whose XDG folders are private); returns the file it writes to."""
    record = os.path.join(env["XDG_DATA_HOME"], "recorded.jsonl")
    types = [f"x-scheme-handler/{s}" for s in schemes] + list(mime_types)
    apps = os.path.join(env["XDG_DATA_HOME"], "applications")
    os.makedirs(apps, exist_ok=True)
    with open(os.path.join(apps, ENTRY), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Recorder\nNoDisplay=true\n"
                f"Exec={sys.executable} {os.path.abspath(__file__)} {record} %u\n"
                "MimeType=" + "".join(t + ";" for t in types) + "\n")
    with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
        f.write("[Default Applications]\n" + "".join(f"{t}={ENTRY}\n" for t in types))
    return record


def starts(record, count, timeout=20):
    """The argument lists of the recorder's starts once there are `count`, or those there are
    when the time is up."""
    deadline = time.time() + timeout
    got = []
    while time.time() < deadline:
        if os.path.exists(record):
            with open(record) as f:
                got = [json.loads(line) for line in f if line.strip()]
            if len(got) >= count:
                break
        time.sleep(0.1)
    return got


if __name__ == "__main__":
    with open(sys.argv[1], "a") as f:
        f.write(json.dumps(sys.argv[2:]) + "\n")
