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

// A press at (x, y) on the screen, a drag in steps by (dx, dy) and a release.
inline void xtest_drag(int x, int y, int dx, int dy) {
    Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    XTestFakeMotionEvent(display, -1, x, y, 0);
    XFlush(display);
    pump_for(std::chrono::milliseconds(50));
    XTestFakeButtonEvent(display, 1, True, 0);
    XFlush(display);
    pump_for(std::chrono::milliseconds(50));
    constexpr int kSteps = 10;
    for (int i = 1; i <= kSteps; ++i) {
        XTestFakeMotionEvent(display, -1, x + dx * i / kSteps, y + dy * i / kSteps, 0);
        XFlush(display);
        pump_for(std::chrono::milliseconds(15));
    }
    XTestFakeButtonEvent(display, 1, False, 0);
    XFlush(display);
    pump_for(std::chrono::milliseconds(120));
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
