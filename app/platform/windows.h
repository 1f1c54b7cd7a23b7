// Other programs' windows on the desktop, read through this thread's X connection. A handle is
// the client window's XID. Every query of a window that does not exist (or vanishes meanwhile)
// gives its empty value, never an X error's exit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv::platform {

using WindowHandle = std::int64_t;

// Screen rectangle, right and bottom exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const Rect&) const = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const Point&) const = default;
};

struct WindowStyles {
    bool topmost = false;      // kept above others
    bool tool = false;         // a utility, toolbar, menu, dock, splash or notification window
    bool no_activate = false;  // refuses the input focus
    bool dialog = false;       // a dialog or modal window
    bool operator==(const WindowStyles&) const = default;
};

struct Monitor {
    std::int64_t id = 0;  // never 0
    Rect rect;
};

// True when an X server can be reached.
bool display_available();
// True while a window manager runs on the screen.
bool window_manager_running();

// The top-level windows, topmost first, unmapped ones included and override-redirect ones left
// out; each window manager frame is given as the client window inside it.
std::vector<WindowHandle> top_level_windows();

bool window_exists(WindowHandle window);
// Mapped, or iconic.
bool window_visible(WindowHandle window);
bool window_iconic(WindowHandle window);
// The UTF-8 title up to its first NUL ("" without one); nullopt when the window is gone.
std::optional<std::string> window_title(WindowHandle window);
// The class part of WM_CLASS; nullopt when it cannot be read.
std::optional<std::string> window_class(WindowHandle window);
// The window it is transient for, 0 for none.
WindowHandle window_owner(WindowHandle window);
std::optional<std::int64_t> window_process(WindowHandle window);
std::optional<WindowStyles> window_styles(WindowHandle window);

// The window with its window manager frame, in root coordinates.
std::optional<Rect> window_outer_rect(WindowHandle window);
// The outer rectangle less the client-drawn shadow (_GTK_FRAME_EXTENTS).
std::optional<Rect> window_frame_rect(WindowHandle window);
// The window's own area in root coordinates.
std::optional<Rect> window_client_rect(WindowHandle window);
std::optional<Point> root_to_window(WindowHandle window, Point point);
std::optional<Point> window_to_root(WindowHandle window, Point point);

std::vector<Monitor> monitors();
// The monitor with the largest overlap with `rect`, else the nearest one.
std::optional<Monitor> monitor_for(Rect rect);

// The window holding the input focus (its client), 0 for none.
WindowHandle foreground_window();
// Brings the window to the front with the focus; false when it is not viewable and in front
// within 300 ms.
bool activate_window(WindowHandle window);

// The child windows, topmost first, unmapped ones included.
std::vector<WindowHandle> child_windows(WindowHandle window);
// The topmost child whose rectangle holds `point` (in the window's coordinates), 0 for none.
WindowHandle child_at_point(WindowHandle window, Point point);

}  // namespace tv::platform
