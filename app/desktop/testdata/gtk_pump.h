// Driving the GTK main loop and the pointer from a test: pumping events for a while or until a
// condition holds, a press-drag-release through XTest, and a window's size limits.
#pragma once

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <utility>

namespace tv::testdata {

inline void pump_for(std::chrono::milliseconds time) {
    auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

inline bool pump_until(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        pump_for(std::chrono::milliseconds(10));
    }
    return done();
}

// The root position of the last pointer motion GTK has handled: a wrapper around GTK's own event
// handler, set once.
inline std::pair<double, double> handled_motion() {
    static std::pair<double, double> last{-1, -1};
    static bool installed = [] {
        gdk_event_handler_set(
            [](GdkEvent* event, gpointer) {
                gtk_main_do_event(event);
                if (event->type == GDK_MOTION_NOTIFY)
                    last = {event->motion.x_root, event->motion.y_root};
            },
            nullptr, nullptr);
        return true;
    }();
    (void)installed;
    return last;
}

// A press at (x, y) on the screen, a drag in steps by (dx, dy) and a release. GTK handles the
// motions on its frame clock and the window manager answers a resize on its own time: the release
// waits until GTK has handled the last motion and `settled` has held for a while (5 s at most),
// so that what the drag asked for is in place while the press is still held.
inline void xtest_drag(
    int x, int y, int dx, int dy, const std::function<bool()>& settled = [] { return true; }) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    handled_motion();
    // The sync brings the events the fake input makes into the queue before the pump reads it.
    auto send = [display] {
        XSync(display, False);
        pump_for(std::chrono::milliseconds(15));
    };
    XTestFakeMotionEvent(display, -1, x, y, 0);
    send();
    XTestFakeButtonEvent(display, 1, True, 0);
    send();
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
        XTestFakeMotionEvent(display, -1, x + dx * i / kSteps, y + dy * i / kSteps, 0);
        send();
    }
    pump_until([&] { return handled_motion() == std::pair<double, double>(x + dx, y + dy); });
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < end) {
        if (!pump_until(settled)) break;
        pump_for(std::chrono::milliseconds(250));
        if (settled()) break;
    }
    XTestFakeButtonEvent(display, 1, False, 0);
    send();
    pump_for(std::chrono::milliseconds(50));
}

// Holds a window's size between the given limits, as the main window's presets do.
inline void set_size_limits(GtkWindow* window, int min_width, int min_height, int max_width,
                            int max_height) {
    GdkGeometry limits{};
    limits.min_width = min_width;
    limits.min_height = min_height;
    limits.max_width = max_width;
    limits.max_height = max_height;
    gtk_window_set_geometry_hints(window, nullptr, &limits,
                                  GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
}

// A window's place and size in GTK's logical pixels.
struct Geometry {
    int x, y, width, height;
    bool operator==(const Geometry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Geometry& g) {
    return out << g.x << "," << g.y << " " << g.width << "x" << g.height;
}

inline Geometry geometry_of(GtkWindow* window) {
    Geometry g{};
    gtk_window_get_position(window, &g.x, &g.y);
    gtk_window_get_size(window, &g.width, &g.height);
    return g;
}

}  // namespace tv::testdata
