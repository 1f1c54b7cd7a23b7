"""Runs of the desktop program beside the main end-to-end session: start-ups that must fail or
warn, separate instances with their own runtime folder, and a restart through the page."""
import contextlib
import ctypes
import os
import shutil
import signal
import socket
import struct
import subprocess
import tempfile
import time

from e2e_common import (START_CALL, STEP_TIMEOUT, WAIT_FOR_BRIDGE, WebDriver, free_port,
                        stop_driver, wait_for_driver)

APP_SOCKET = "com.tolvane.jieqi.desktop.sock"
F5 = 0xFFC2


def wait_for_exit(instance_socket):
    """The program removes its single-instance socket when it ends."""
    deadline = time.time() + STEP_TIMEOUT
    while os.path.exists(instance_socket) and time.time() < deadline:
        time.sleep(0.1)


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


def fatal_start_text(program, env, blocked="logs"):
    """Starts a copy of the program, the first instance with data of its own, beside a file
    named `blocked` where it expects a folder; returns its exit code, standard error and whether
    a crash log appeared."""
    with tempfile.TemporaryDirectory() as folder:
        copy = os.path.join(folder, os.path.basename(program))
        shutil.copy2(program, copy)
        with open(os.path.join(folder, blocked), "w"):
            pass
        own = dict(env)
        for var in ("XDG_RUNTIME_DIR", "XDG_DATA_HOME"):
            own[var] = os.path.join(folder, var.lower())
            os.makedirs(own[var], mode=0o700)
        run = subprocess.run([copy], cwd=folder, env=own, timeout=STEP_TIMEOUT,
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


@contextlib.contextmanager
def separate_instance(program, driver_binary, env, args=(), **extra_env):
    """The program with `args` in a WebDriver session of its own, the first instance in a runtime
    folder of its own; yields the driver client, the runtime folder and the file of the program's
    output."""
    with tempfile.TemporaryDirectory() as runtime, tempfile.NamedTemporaryFile() as out:
        own = dict(env, XDG_RUNTIME_DIR=runtime, **extra_env)
        port = free_port()
        driver = subprocess.Popen([driver_binary, f"--port={port}"], env=own, stdout=out,
                                  stderr=subprocess.STDOUT)
        web = WebDriver(port)
        try:
            wait_for_driver(port)
            web.start(program, ["--automation", *args])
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
