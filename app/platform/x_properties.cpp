#include "app/platform/x_properties.h"

#include <X11/Xatom.h>

#include <array>
#include <deque>
#include <map>
#include <mutex>
#include <utility>

#include "app/platform/x_display.h"

namespace tv::platform {

namespace {

constexpr std::array kAtomNames = {
    "_NET_WM_NAME",
    "UTF8_STRING",
    "WM_STATE",
    "_NET_WM_STATE",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MODAL",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_DIALOG",
    "WM_PROTOCOLS",
    "WM_TAKE_FOCUS",
    "_NET_WM_PID",
    "_GTK_FRAME_EXTENTS",
    "_NET_ACTIVE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_ICON",
    "_NET_WM_PING",
};
static_assert(sizeof(Atoms) == kAtomNames.size() * sizeof(Atom));

// Format-32 data come as longs; format-8 as bytes.
struct RawProperty {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;
    ~RawProperty() {
        if (data) XFree(data);
    }
};

bool read_raw(Display* display, Window window, Atom property, RawProperty& out) {
    XErrorTrap trap(display);
    unsigned long after = 0;
    return XGetWindowProperty(display, window, property, 0, 1 << 24, False, AnyPropertyType,
                              &out.type, &out.format, &out.count, &after, &out.data) == Success &&
           !trap.had_error() && out.type != None;
}

}  // namespace

namespace {
// Never destroyed, as the connections it serves may close while the program is ending.
struct InternedAtoms {
    std::mutex mutex;
    std::map<Display*, Atoms> by_display;
};

InternedAtoms& interned() {
    static InternedAtoms* instance = new InternedAtoms();
    return *instance;
}
}  // namespace

const Atoms& atoms(Display* display) {
    InternedAtoms& known = interned();
    {
        std::lock_guard lock(known.mutex);
        if (auto found = known.by_display.find(display); found != known.by_display.end()) {
            return found->second;
        }
    }
    Atoms set{};
    std::array<char*, kAtomNames.size()> names;
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = const_cast<char*>(kAtomNames[i]);
    XInternAtoms(display, names.data(), names.size(), False, reinterpret_cast<Atom*>(&set));
    std::lock_guard lock(known.mutex);
    return known.by_display.insert_or_assign(display, set).first->second;
}

void forget_atoms(Display* display) {
    InternedAtoms& known = interned();
    std::lock_guard lock(known.mutex);
    known.by_display.erase(display);
}

std::optional<std::vector<unsigned long>> long_property(Display* display, Window window,
                                                        Atom property, Atom type) {
    RawProperty raw;
    if (!read_raw(display, window, property, raw) || raw.format != 32 || raw.type != type) {
        return std::nullopt;
    }
    const auto* values = reinterpret_cast<const unsigned long*>(raw.data);
    return std::vector<unsigned long>(values, values + raw.count);
}

std::optional<std::string> byte_property(Display* display, Window window, Atom property,
                                         Atom type) {
    RawProperty raw;
    if (!read_raw(display, window, property, raw) || raw.format != 8 || raw.type != type) {
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(raw.data), raw.count);
}

std::optional<unsigned long> wm_state(Display* display, Window window) {
    Atom state = atoms(display).wm_state;
    auto values = long_property(display, window, state, state);
    if (!values || values->empty()) return std::nullopt;
    return values->front();
}

std::optional<Window> top_ancestor(Display* display, Window window) {
    XErrorTrap trap(display);
    Window current = window;
    for (;;) {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count)) {
            return std::nullopt;
        }
        if (children) XFree(children);
        if (parent == root || parent == 0) return current;
        current = parent;
    }
}

Window client_of(Display* display, Window top) {
    // A frame holds its client a level or two down; search breadth first, not too deep.
    std::deque<std::pair<Window, int>> queue{{top, 0}};
    XErrorTrap trap(display);
    while (!queue.empty()) {
        auto [window, depth] = queue.front();
        queue.pop_front();
        if (wm_state(display, window)) return window;
        if (depth == 3) continue;
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count)) continue;
        for (unsigned int i = 0; i < count; ++i) queue.emplace_back(children[i], depth + 1);
        if (children) XFree(children);
    }
    return top;
}

std::optional<Window> outer_window(Display* display, Window window) {
    auto top = top_ancestor(display, window);
    if (!top) return std::nullopt;
    return *top != window && client_of(display, *top) == window ? *top : window;
}

std::optional<Window> as_window(long long handle) {
    // XIDs are 29-bit values; anything else names no window.
    if (handle <= 0 || handle > 0x1FFFFFFF) return std::nullopt;
    return static_cast<Window>(handle);
}

}  // namespace tv::platform
