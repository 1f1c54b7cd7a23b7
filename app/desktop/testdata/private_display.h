// A headless X server with a window manager for one test process: started on first use, with
// DISPLAY pointing at it, and ended with the process.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace tv::testdata {

namespace detail {

// Starts `argv` as a child that dies with this process; -1 when it cannot start.
inline pid_t spawn_child(std::vector<std::string> argv, int keep_fd) {
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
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

}  // namespace detail

// Xvfb (1280 × 800) and openbox; false when either does not come up within a few seconds.
inline bool start_private_display() {
    static const bool started = [] {
        int fds[2];
        if (pipe(fds) != 0) return false;
        if (detail::spawn_child({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "1280x800x24", "-nolisten", "tcp"},
                                fds[1]) < 0) {
            return false;
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) return false;
        std::string name = ":" + number;
        setenv("DISPLAY", name.c_str(), 1);
        Display* display = XOpenDisplay(name.c_str());
        if (!display) return false;
        detail::spawn_child({"openbox", "--sm-disable"}, -1);
        bool ready = false;
        for (int i = 0; i < 100 && !(ready = detail::window_manager_running(display)); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        XCloseDisplay(display);
        return ready;
    }();
    return started;
}

}  // namespace tv::testdata
