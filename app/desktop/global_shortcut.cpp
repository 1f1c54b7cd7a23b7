#include "app/desktop/global_shortcut.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <string>
#include <vector>

namespace tv {
namespace {

// The modifiers that decide a shortcut; Caps Lock, Num Lock and the like do not.
constexpr unsigned kSignificant = ShiftMask | ControlMask | Mod1Mask | Mod4Mask;

struct Grab {
    Shortcut shortcut;
    KeyCode keycode;
    bool down = false;
};

std::vector<unsigned> lock_variants(Display* display) {
    unsigned num_lock = 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    KeyCode num = XKeysymToKeycode(display, XK_Num_Lock);
    for (int mod = 0; map && mod < 8; ++mod) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (num && map->modifiermap[mod * map->max_keypermod + k] == num) num_lock = 1u << mod;
        }
    }
    if (map) XFreeModifiermap(map);
    return {0, LockMask, num_lock, LockMask | num_lock};
}

}  // namespace

Shortcut bridge_toggle_shortcut() {
    return {XK_F5, ControlMask};
}

struct GlobalShortcuts::Impl {
    ShortcutHandler handler;
    Display* display = nullptr;
    Window root = 0;
    GdkWindow* gdk_root = nullptr;
    std::vector<Grab> grabs;

    static GdkFilterReturn filter(GdkXEvent* raw, GdkEvent*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        auto* event = static_cast<XEvent*>(raw);
        if (event->type != KeyPress && event->type != KeyRelease) return GDK_FILTER_CONTINUE;
        for (Grab& g : self->grabs) {
            if (event->xkey.keycode != g.keycode) continue;
            bool press = event->type == KeyPress;
            // The key's release counts whatever modifiers are still held: Ctrl may go up first.
            bool ours = press ? (event->xkey.state & kSignificant) == g.shortcut.modifiers : g.down;
            if (!ours) continue;
            // A held key repeats its presses: the shortcut fires once per press of the user's.
            bool repeat = press && g.down;
            g.down = press;
            if (!repeat) {
                self->handler(g.shortcut, press ? ShortcutState::Pressed : ShortcutState::Released);
            }
            return GDK_FILTER_REMOVE;
        }
        return GDK_FILTER_CONTINUE;
    }
};

GlobalShortcuts::GlobalShortcuts(ShortcutHandler handler) : impl_(std::make_unique<Impl>()) {
    impl_->handler = std::move(handler);
    GdkDisplay* display = gdk_display_get_default();
    if (display && GDK_IS_X11_DISPLAY(display)) {
        impl_->display = GDK_DISPLAY_XDISPLAY(display);
        impl_->root = DefaultRootWindow(impl_->display);
        impl_->gdk_root = gdk_get_default_root_window();
        gdk_window_add_filter(impl_->gdk_root, &Impl::filter, impl_.get());
        // Without detectable auto-repeat a held key would read as press, release, press, ...
        XkbSetDetectableAutoRepeat(impl_->display, True, nullptr);
    }
}

GlobalShortcuts::~GlobalShortcuts() {
    if (impl_->display) {
        for (const Grab& g : impl_->grabs) {
            for (unsigned extra : lock_variants(impl_->display)) {
                XUngrabKey(impl_->display, g.keycode, g.shortcut.modifiers | extra, impl_->root);
            }
        }
        // Sent now: a process started next may grab the keys at once.
        XFlush(impl_->display);
        gdk_window_remove_filter(impl_->gdk_root, &Impl::filter, impl_.get());
    }
}

Result<void> GlobalShortcuts::register_shortcut(const Shortcut& shortcut) {
    if (!impl_->display) return AppError::internal("global shortcuts need an X11 display");
    KeyCode keycode = XKeysymToKeycode(impl_->display, shortcut.keysym);
    if (keycode == 0) return AppError::internal("the key has no key code on this keyboard");
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    for (unsigned extra : lock_variants(impl_->display)) {
        XGrabKey(impl_->display, keycode, shortcut.modifiers | extra, impl_->root, False,
                 GrabModeAsync, GrabModeAsync);
    }
    XSync(impl_->display, False);
    if (int error = gdk_x11_display_error_trap_pop(display)) {
        for (unsigned extra : lock_variants(impl_->display)) {
            XUngrabKey(impl_->display, keycode, shortcut.modifiers | extra, impl_->root);
        }
        return AppError::internal(error == BadAccess
                                      ? "the key is already grabbed by another client"
                                      : "XGrabKey failed with X error " + std::to_string(error));
    }
    impl_->grabs.push_back({shortcut, keycode});
    return {};
}

}  // namespace tv
