#include "app/platform/windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <thread>

#include "app/config/url_decode.h"
#include "app/platform/x_display.h"
#include "app/platform/x_properties.h"

namespace tv::platform {

namespace {

// The connection and the window of a handle; empty without a server or for a non-XID.
struct Target {
    Display* display = nullptr;
    Window window = 0;
    explicit operator bool() const { return display && window; }
};

Target target(WindowHandle handle) {
    auto window = as_window(handle);
    if (!window) return {};
    Display* display = thread_display();
    if (!display) return {};
    return {display, *window};
}

std::int32_t clamp32(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

Rect rect_of(long long x, long long y, long long width, long long height) {
    return {clamp32(x), clamp32(y), clamp32(x + width), clamp32(y + height)};
}

std::optional<XWindowAttributes> attributes(const Target& t) {
    XErrorTrap trap(t.display);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(t.display, t.window, &attrs) || trap.had_error()) {
        return std::nullopt;
    }
    return attrs;
}

// The window's rectangle with its border, in root coordinates.
std::optional<Rect> root_rect(Display* display, Window window) {
    XErrorTrap trap(display);
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth)) {
        return std::nullopt;
    }
    int root_x = 0, root_y = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &root_x, &root_y, &child)) {
        return std::nullopt;
    }
    long long b = border;
    return rect_of(root_x - b, root_y - b, width + 2 * b, height + 2 * b);
}

std::vector<unsigned long> atom_list(const Target& t, Atom property) {
    return long_property(t.display, t.window, property, XA_ATOM)
        .value_or(std::vector<unsigned long>{});
}

bool holds(const std::vector<unsigned long>& list, Atom atom) {
    return std::find(list.begin(), list.end(), atom) != list.end();
}

// The Latin-1 or compound-text WM_NAME as UTF-8.
std::optional<std::string> legacy_name(const Target& t) {
    XErrorTrap trap(t.display);
    XTextProperty property{};
    if (!XGetWMName(t.display, t.window, &property) || trap.had_error()) return std::nullopt;
    std::string text;
    char** list = nullptr;
    int count = 0;
    if (Xutf8TextPropertyToTextList(t.display, &property, &list, &count) >= 0 && count > 0) {
        text = list[0];
    }
    if (list) XFreeStringList(list);
    if (property.value) XFree(property.value);
    return text;
}

std::string up_to_nul(std::string text) {
    if (auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

}  // namespace

bool display_available() {
    return thread_display() != nullptr;
}

bool window_manager_running() {
    Display* display = thread_display();
    if (!display) return false;
    auto check = long_property(display, DefaultRootWindow(display),
                               atoms(display).net_supporting_wm_check, XA_WINDOW);
    if (!check || check->empty()) return false;
    // A stale property names a window that is gone.
    XErrorTrap trap(display);
    XWindowAttributes attrs;
    return XGetWindowAttributes(display, check->front(), &attrs) && !trap.had_error();
}

std::vector<WindowHandle> top_level_windows() {
    std::vector<WindowHandle> windows;
    Display* display = thread_display();
    if (!display) return windows;
    XErrorTrap trap(display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
        return windows;
    }
    // The root's children come bottom first; a manager's frame stands for its client. Windows
    // that bypass the manager (menus, tooltips, its own check window) are no application's.
    for (unsigned int i = count; i-- > 0;) {
        XWindowAttributes attrs;
        if (!XGetWindowAttributes(display, children[i], &attrs) || attrs.override_redirect)
            continue;
        windows.push_back(static_cast<WindowHandle>(client_of(display, children[i])));
    }
    if (children) XFree(children);
    return windows;
}

bool window_exists(WindowHandle window) {
    Target t = target(window);
    return t && attributes(t).has_value();
}

bool window_visible(WindowHandle window) {
    Target t = target(window);
    if (!t) return false;
    auto attrs = attributes(t);
    if (!attrs) return false;
    return attrs->map_state != IsUnmapped || window_iconic(window);
}

bool window_iconic(WindowHandle window) {
    Target t = target(window);
    if (!t) return false;
    if (wm_state(t.display, t.window) == IconicState) return true;
    return holds(atom_list(t, atoms(t.display).net_wm_state), atoms(t.display).net_wm_state_hidden);
}

std::optional<std::string> window_title(WindowHandle window) {
    Target t = target(window);
    if (!t || !attributes(t)) return std::nullopt;
    const Atoms& a = atoms(t.display);
    if (auto name = byte_property(t.display, t.window, a.net_wm_name, a.utf8_string)) {
        return up_to_nul(utf8_lossy(*name));
    }
    auto legacy = legacy_name(t);
    return up_to_nul(utf8_lossy(legacy.value_or("")));
}

std::optional<std::string> window_class(WindowHandle window) {
    Target t = target(window);
    if (!t) return std::nullopt;
    XErrorTrap trap(t.display);
    XClassHint hint{};
    if (!XGetClassHint(t.display, t.window, &hint) || trap.had_error()) return std::nullopt;
    std::string name = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return utf8_lossy(name);
}

WindowHandle window_owner(WindowHandle window) {
    Target t = target(window);
    if (!t) return 0;
    auto owner = long_property(t.display, t.window, XA_WM_TRANSIENT_FOR, XA_WINDOW);
    if (!owner || owner->empty()) return 0;
    return static_cast<WindowHandle>(owner->front());
}

std::optional<std::int64_t> window_process(WindowHandle window) {
    Target t = target(window);
    if (!t) return std::nullopt;
    auto pid = long_property(t.display, t.window, atoms(t.display).net_wm_pid, XA_CARDINAL);
    if (!pid || pid->empty() || pid->front() == 0) return std::nullopt;
    return static_cast<std::int64_t>(pid->front() & 0xFFFFFFFFu);
}

std::optional<WindowStyles> window_styles(WindowHandle window) {
    Target t = target(window);
    if (!t || !attributes(t)) return std::nullopt;
    const Atoms& a = atoms(t.display);
    auto state = atom_list(t, a.net_wm_state);
    auto types = atom_list(t, a.net_wm_window_type);
    WindowStyles styles;
    styles.topmost = holds(state, a.net_wm_state_above);
    styles.tool = std::any_of(types.begin(), types.end(), [&](unsigned long type) {
        return type == a.type_utility || type == a.type_toolbar || type == a.type_menu ||
               type == a.type_dock || type == a.type_splash || type == a.type_notification;
    });
    styles.dialog = holds(types, a.type_dialog) || holds(state, a.net_wm_state_modal);
    {
        XErrorTrap trap(t.display);
        XWMHints* hints = XGetWMHints(t.display, t.window);
        bool refuses_input = hints && (hints->flags & InputHint) && !hints->input;
        if (hints) XFree(hints);
        if (refuses_input) {
            Atom* protocols = nullptr;
            int count = 0;
            bool takes_focus = false;
            if (XGetWMProtocols(t.display, t.window, &protocols, &count)) {
                takes_focus =
                    std::find(protocols, protocols + count, a.wm_take_focus) != protocols + count;
                XFree(protocols);
            }
            styles.no_activate = !takes_focus;
        }
    }
    return styles;
}

std::optional<Rect> window_outer_rect(WindowHandle window) {
    Target t = target(window);
    if (!t) return std::nullopt;
    auto measured = outer_window(t.display, t.window);
    if (!measured) return std::nullopt;
    return root_rect(t.display, *measured);
}

std::optional<Rect> window_frame_rect(WindowHandle window) {
    auto outer = window_outer_rect(window);
    Target t = target(window);
    if (!outer || !t) return std::nullopt;
    auto extents =
        long_property(t.display, t.window, atoms(t.display).gtk_frame_extents, XA_CARDINAL);
    if (!extents || extents->size() != 4) return outer;
    // left, right, top, bottom
    return Rect{clamp32(outer->left + (long long)(*extents)[0]),
                clamp32(outer->top + (long long)(*extents)[2]),
                clamp32(outer->right - (long long)(*extents)[1]),
                clamp32(outer->bottom - (long long)(*extents)[3])};
}

std::optional<Rect> window_client_rect(WindowHandle window) {
    Target t = target(window);
    if (!t) return std::nullopt;
    auto origin = window_to_root(window, {0, 0});
    auto attrs = attributes(t);
    if (!origin || !attrs) return std::nullopt;
    return rect_of(origin->x, origin->y, attrs->width, attrs->height);
}

namespace {

// `point` from the coordinates of `from` to those of `to`; one of them is the root.
// The server takes 16-bit coordinates, so only the origin is translated; the point is moved by
// that offset here, held to the 32-bit range.
std::optional<Point> translate(Display* display, Window from, Window to, Point point) {
    XErrorTrap trap(display);
    Window child = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(display, from, to, 0, 0, &x, &y, &child) || trap.had_error()) {
        return std::nullopt;
    }
    auto shift = [](std::int32_t value, int offset) {
        return std::int32_t(std::clamp<std::int64_t>(std::int64_t(value) + offset,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    return Point{shift(point.x, x), shift(point.y, y)};
}

}  // namespace

std::optional<Point> root_to_window(WindowHandle window, Point point) {
    Target t = target(window);
    if (!t) return std::nullopt;
    return translate(t.display, DefaultRootWindow(t.display), t.window, point);
}

std::optional<Point> window_to_root(WindowHandle window, Point point) {
    Target t = target(window);
    if (!t) return std::nullopt;
    return translate(t.display, t.window, DefaultRootWindow(t.display), point);
}

std::vector<Monitor> monitors() {
    std::vector<Monitor> list;
    Display* display = thread_display();
    if (!display) return list;
    XErrorTrap trap(display);
    int count = 0;
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; info && i < count; ++i) {
        list.push_back({static_cast<std::int64_t>(info[i].name ? info[i].name : i + 1),
                        rect_of(info[i].x, info[i].y, info[i].width, info[i].height)});
    }
    if (info) XRRFreeMonitors(info);
    if (list.empty() && !trap.had_error()) {
        // A server without monitor information shows one: the screen.
        Screen* screen = DefaultScreenOfDisplay(display);
        list.push_back({1, rect_of(0, 0, WidthOfScreen(screen), HeightOfScreen(screen))});
    }
    return list;
}

std::optional<Monitor> monitor_for(Rect rect) {
    std::optional<Monitor> best;
    long long best_overlap = 0;
    long long best_distance = std::numeric_limits<long long>::max();
    for (const Monitor& monitor : monitors()) {
        const Rect& m = monitor.rect;
        long long w =
            std::min<long long>(rect.right, m.right) - std::max<long long>(rect.left, m.left);
        long long h =
            std::min<long long>(rect.bottom, m.bottom) - std::max<long long>(rect.top, m.top);
        long long overlap = w > 0 && h > 0 ? w * h : 0;
        long long dx = std::max<long long>(
            {0, (long long)m.left - rect.right, (long long)rect.left - m.right});
        long long dy = std::max<long long>(
            {0, (long long)m.top - rect.bottom, (long long)rect.top - m.bottom});
        long long distance = dx * dx + dy * dy;
        if (overlap > best_overlap ||
            (best_overlap == 0 && overlap == 0 && distance < best_distance)) {
            best = monitor;
            best_overlap = overlap;
            best_distance = distance;
        }
    }
    return best;
}

WindowHandle foreground_window() {
    Display* display = thread_display();
    if (!display) return 0;
    Window root = DefaultRootWindow(display);
    if (window_manager_running()) {
        auto active = long_property(display, root, atoms(display).net_active_window, XA_WINDOW);
        if (active && !active->empty() && active->front() != 0) {
            return static_cast<WindowHandle>(active->front());
        }
    }
    XErrorTrap trap(display);
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root) return 0;
    auto top = top_ancestor(display, focus);
    if (!top) return 0;
    return static_cast<WindowHandle>(client_of(display, *top));
}

bool activate_window(WindowHandle window) {
    Target t = target(window);
    if (!t || !attributes(t)) return false;
    Window root = DefaultRootWindow(t.display);
    bool managed = window_manager_running();
    {
        XErrorTrap trap(t.display);
        if (managed) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = t.window;
            event.xclient.message_type = atoms(t.display).net_active_window;
            event.xclient.format = 32;
            event.xclient.data.l[0] = 2;  // a request from a pager: honoured, and it de-iconifies
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent(t.display, root, False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event);
            XRaiseWindow(t.display, t.window);
        } else {
            XMapRaised(t.display, t.window);
        }
        trap.failed();
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    bool focused = false;
    for (;;) {
        auto attrs = attributes(t);
        if (!attrs) return false;
        if (attrs->map_state == IsViewable) {
            if (!managed && !focused) {
                XErrorTrap trap(t.display);
                XSetInputFocus(t.display, t.window, RevertToParent, CurrentTime);
                focused = !trap.failed();
            }
            if (foreground_window() == window) return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::vector<WindowHandle> child_windows(WindowHandle window) {
    std::vector<WindowHandle> list;
    Target t = target(window);
    if (!t) return list;
    XErrorTrap trap(t.display);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(t.display, t.window, &root, &parent, &children, &count)) return list;
    for (unsigned int i = count; i-- > 0;) list.push_back(static_cast<WindowHandle>(children[i]));
    if (children) XFree(children);
    return list;
}

WindowHandle child_at_point(WindowHandle window, Point point) {
    Target t = target(window);
    if (!t) return 0;
    for (WindowHandle child : child_windows(window)) {
        XErrorTrap trap(t.display);
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(t.display, static_cast<Window>(child), &root, &x, &y, &width, &height,
                          &border, &depth)) {
            continue;
        }
        long long right = x + (long long)width + 2 * border;
        long long bottom = y + (long long)height + 2 * border;
        if (point.x >= x && point.y >= y && point.x < right && point.y < bottom) return child;
    }
    return 0;
}

}  // namespace tv::platform
