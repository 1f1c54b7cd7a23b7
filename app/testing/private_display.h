// Headless X servers of a test process: Xvfb at a given screen size, with or without openbox,
// started on first use, kept for the process and ended with it. DISPLAY points at the one in use.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace tv::testdata {

namespace detail {

// Starts `argv` as a child that dies with this process, on the server `display` when one is
// named; -1 when it cannot start.
inline pid_t spawn_child(std::vector<std::string> argv, int keep_fd,
                         const std::string& display = "") {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, STDOUT_FILENO);
    dup2(quiet, STDERR_FILENO);
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keep_fd) close(fd);
    }
    std::vector<char*> args;
    for (std::string& arg : argv) args.push_back(arg.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

inline bool window_manager_running(Display* display) {
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                    XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                 count == 1;
    if (data) XFree(data);
    return found;
}

// ":N" of a new Xvfb, "" when it does not come up. It must not reset when its last client
// leaves: a connection made during the reset fails.
inline std::string start_xvfb(int width, int height) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    if (spawn_child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                     "-nolisten", "tcp", "-noreset"},
                    fds[1]) < 0) {
        close(fds[0]);
        close(fds[1]);
        return "";
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    return number.empty() ? "" : ":" + number;
}

// True once the window manager has framed a probe window, within 10 s. Openbox sets the check
// property before it takes map requests, and drops those that come in that gap: the probe is
// mapped again until one is taken.
inline bool window_manager_manages(Display* display) {
    Window root = DefaultRootWindow(display);
    Window probe = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(display, probe, StructureNotifyMask);
    bool framed = false;
    for (int attempt = 0; attempt < 40 && !framed; ++attempt) {
        XUnmapWindow(display, probe);
        XMapWindow(display, probe);
        XSync(display, False);
        for (int i = 0; i < 10 && !framed; ++i) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
                if (event.type == ReparentNotify && event.xreparent.parent != root) framed = true;
            }
            if (!framed) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    XDestroyWindow(display, probe);
    XSync(display, False);
    return framed;
}

// Starts openbox on the server and waits up to 10 s for it to take the screen and frame windows.
inline bool start_openbox(Display* display) {
    if (spawn_child({"openbox", "--sm-disable"}, -1, DisplayString(display)) < 0) return false;
    for (int i = 0; i < 200; ++i) {
        if (window_manager_running(display)) return window_manager_manages(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

}  // namespace detail

struct DisplayOptions {
    int width = 1280;
    int height = 800;
    bool window_manager = true;
};

// Points DISPLAY at a private server of these options, starting it when this process has none
// yet; false when it does not come up within a few seconds.
inline bool use_private_display(DisplayOptions options = {}) {
    static std::map<std::tuple<int, int, bool>, std::string> servers;
    auto key = std::tuple(options.width, options.height, options.window_manager);
    auto found = servers.find(key);
    if (found == servers.end()) {
        std::string name = detail::start_xvfb(options.width, options.height);
        Display* display = name.empty() ? nullptr : XOpenDisplay(name.c_str());
        bool ready = display && (!options.window_manager || detail::start_openbox(display));
        if (display) XCloseDisplay(display);
        found = servers.emplace(key, ready ? name : "").first;
    }
    if (found->second.empty()) return false;
    setenv("DISPLAY", found->second.c_str(), 1);
    return true;
}

// Xvfb (1280 × 800) and openbox.
inline bool start_private_display() {
    return use_private_display();
}

}  // namespace tv::testdata
