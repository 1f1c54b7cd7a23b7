// Reading window properties and the atoms this layer uses, on one connection.
#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace tv::platform {

struct Atoms {
    Atom net_wm_name, utf8_string, wm_state, net_wm_state, net_wm_state_above, net_wm_state_hidden,
        net_wm_state_modal, net_wm_window_type, type_utility, type_toolbar, type_menu, type_dock,
        type_splash, type_notification, type_dialog, wm_protocols, wm_take_focus, net_wm_pid,
        gtk_frame_extents, net_active_window, net_supporting_wm_check, net_wm_icon, net_wm_ping;
};

// The atoms of `display`, interned on first use; the connection forgets them when it closes.
const Atoms& atoms(Display* display);
void forget_atoms(Display* display);

// A format-32 property as numbers; nullopt when absent, of another type or unreadable.
std::optional<std::vector<unsigned long>> long_property(Display* display, Window window,
                                                        Atom property, Atom type);
// A format-8 property of the given type as bytes.
std::optional<std::string> byte_property(Display* display, Window window, Atom property, Atom type);

// The window's WM_STATE value (1 normal, 3 iconic); nullopt without one.
std::optional<unsigned long> wm_state(Display* display, Window window);

// The ancestor of `window` that is a child of the root (the window itself at top level).
std::optional<Window> top_ancestor(Display* display, Window window);
// The client window a child of the root stands for: the first window with WM_STATE in it (a
// window manager frame holds one), else the window itself.
Window client_of(Display* display, Window top);

// The window that shows `window` on the screen: the manager's frame around a client, else the
// window itself (a child control, or a client without a manager); nullopt when it is gone.
std::optional<Window> outer_window(Display* display, Window window);

// The window a handle names on this connection; nullopt for values no XID can take.
std::optional<Window> as_window(long long handle);

}  // namespace tv::platform
