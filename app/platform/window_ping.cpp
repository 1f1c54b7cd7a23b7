#include "app/platform/window_ping.h"

#include <poll.h>

#include <algorithm>
#include <atomic>

#include "app/platform/x_display.h"
#include "app/platform/x_properties.h"

namespace tv::platform {

namespace {

bool speaks_ping(Display* display, Window window) {
    XErrorTrap trap(display);
    Atom* protocols = nullptr;
    int count = 0;
    if (!XGetWMProtocols(display, window, &protocols, &count)) return false;
    Atom ping = atoms(display).net_wm_ping;
    bool found = std::find(protocols, protocols + count, ping) != protocols + count;
    XFree(protocols);
    return found;
}

// A stamp per ping, so that a late answer to an earlier one is not taken for this one's.
long next_stamp() {
    static std::atomic<long> stamp{1};
    return stamp++;
}

}  // namespace

PingAnswer ping_window(WindowHandle handle, std::chrono::milliseconds limit,
                       const std::function<bool(_XDisplay*)>& first) {
    auto window = as_window(handle);
    if (!window) return PingAnswer::Gone;
    // A connection of its own: the answers come as root events, which the thread's connection
    // must not collect.
    XConnection connection;
    Display* display = connection.get();
    if (!display) return PingAnswer::Gone;
    Window root = DefaultRootWindow(display);
    const Atoms& a = atoms(display);
    {
        XErrorTrap trap(display);
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(display, *window, &attrs) || trap.had_error()) {
            return PingAnswer::Gone;
        }
    }
    bool pings = speaks_ping(display, *window);
    long stamp = next_stamp();
    {
        // One flush for `first` and the ping: nothing of theirs waits for the other program.
        XErrorTrap trap(display);
        if (first && !first(display)) return PingAnswer::Gone;
        if (!pings) return trap.failed() ? PingAnswer::Gone : PingAnswer::NoPingProtocol;
        XSelectInput(display, root, SubstructureNotifyMask);
        XEvent ping{};
        ping.xclient.type = ClientMessage;
        ping.xclient.window = *window;
        ping.xclient.message_type = a.wm_protocols;
        ping.xclient.format = 32;
        ping.xclient.data.l[0] = long(a.net_wm_ping);
        ping.xclient.data.l[1] = stamp;
        ping.xclient.data.l[2] = long(*window);
        if (!XSendEvent(display, *window, False, NoEventMask, &ping) || trap.failed()) {
            return PingAnswer::Gone;
        }
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            const XClientMessageEvent& m = event.xclient;
            if (event.type == ClientMessage && m.message_type == a.wm_protocols &&
                Atom(m.data.l[0]) == a.net_wm_ping && m.data.l[1] == stamp &&
                Window(m.data.l[2]) == *window) {
                return PingAnswer::Answered;
            }
        }
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
        if (left.count() <= 0) return PingAnswer::NoAnswer;
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, int(std::min<long long>(left.count(), 50)));
    }
}

}  // namespace tv::platform
