"""A test program on a pipe that answers commands with a line of text and reports in JSON lines
(the fake game client, the fake recognition service). Its output is read on a thread, so a wait
for a report ends after a time-out instead of hanging the check."""
import json
import queue
import subprocess
import threading
import time

WAIT_S = 30


class Program:
    """Started at once, ended when dropped."""

    def __init__(self, args):
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     text=True)
        self.reports = []
        self.answers = queue.Queue()
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for text in self.proc.stdout:
            (self.lines if text.startswith("{") else self.answers).put(text.strip())
        self.lines.put(None)
        self.answers.put(None)

    def _take(self, wait_s):
        """The next report as it comes, or None once the wait is over or the program ended."""
        try:
            text = self.lines.get(timeout=max(wait_s, 0))
        except queue.Empty:
            return None
        if text is None:
            self.lines.put(None)
        return None if text is None else json.loads(text)

    def line(self, key, value=None, wait_s=WAIT_S):
        """The first report not taken that holds `key` (with `value`, when given); {} when none
        comes in time or the program ends first."""
        def wanted(report):
            return key in report and (value is None or report[key] == value)
        for report in self.reports:
            if wanted(report):
                self.reports.remove(report)
                return report
        deadline = time.monotonic() + wait_s
        while True:
            report = self._take(deadline - time.monotonic())
            if report is None:
                return {}
            if wanted(report):
                return report
            self.reports.append(report)

    def taken(self, key, value):
        """The reports that came so far holding `key` with `value`, taken out."""
        while (report := self._take(0)) is not None:
            self.reports.append(report)
        found = [r for r in self.reports if r.get(key) == value]
        self.reports = [r for r in self.reports if r.get(key) != value]
        return found

    def command(self, text, wait_s=WAIT_S):
        """The answer to a command line ("" when none came in time)."""
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        try:
            return self.answers.get(timeout=wait_s) or ""
        except queue.Empty:
            return ""

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.proc.kill()
        self.proc.wait()
