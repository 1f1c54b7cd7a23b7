#include "app/desktop/window_service.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace tv {
namespace {

using nlohmann::json;

GdkWindowState window_state(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    return gdk ? gdk_window_get_state(gdk) : GdkWindowState(0);
}

int scale_of(GtkWindow* window) {
    return gtk_widget_get_scale_factor(GTK_WIDGET(window));
}

json physical_size(int width, int height, int scale) {
    return {{"width", width * scale}, {"height", height * scale}};
}

json physical_point(int x, int y, int scale) {
    return {{"x", x * scale}, {"y", y * scale}};
}

json monitor_json(GdkMonitor* monitor) {
    if (!monitor) return nullptr;
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    int scale = gdk_monitor_get_scale_factor(monitor);
    const char* model = gdk_monitor_get_model(monitor);
    return {{"name", model ? json(model) : json(nullptr)},
            {"size", physical_size(area.width, area.height, scale)},
            {"position", physical_point(area.x, area.y, scale)},
            {"scaleFactor", scale}};
}

GdkMonitor* window_monitor(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    return gdk ? gdk_display_get_monitor_at_window(display, gdk) : nullptr;
}

// The size limits the pages set, kept so that setting one leaves the other.
struct SizeLimits {
    int min_width = -1, min_height = -1, max_width = -1, max_height = -1;
};

SizeLimits& limits_of(GtkWindow* window) {
    static GQuark key = g_quark_from_static_string("tv-size-limits");
    auto* limits = static_cast<SizeLimits*>(g_object_get_qdata(G_OBJECT(window), key));
    if (!limits) {
        limits = new SizeLimits;
        g_object_set_qdata_full(G_OBJECT(window), key, limits,
                                [](gpointer p) { delete static_cast<SizeLimits*>(p); });
    }
    return *limits;
}

// {"width", "height"} in logical pixels, or null to lift the limit.
ServiceResult set_size_limit(GtkWindow* window, const json& args, bool minimum) {
    const json* value = arg(args, "value");
    int width = -1, height = -1;
    if (value) {
        auto w = number_arg(*value, "width");
        auto h = number_arg(*value, "height");
        if (!w || !h) return AppError::bad_request("invalid argument `value`: expected a size");
        width = static_cast<int>(*w);
        height = static_cast<int>(*h);
    }
    SizeLimits& limits = limits_of(window);
    (minimum ? limits.min_width : limits.max_width) = width;
    (minimum ? limits.min_height : limits.max_height) = height;
    GdkGeometry geometry{};
    int hints = 0;
    if (limits.min_width >= 0) {
        geometry.min_width = limits.min_width;
        geometry.min_height = limits.min_height;
        hints |= GDK_HINT_MIN_SIZE;
    }
    if (limits.max_width >= 0) {
        geometry.max_width = limits.max_width;
        geometry.max_height = limits.max_height;
        hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GdkWindowHints(hints));
    return json(nullptr);
}

void toggle_maximize(GtkWindow* window) {
    if (gtk_window_is_maximized(window)) {
        gtk_window_unmaximize(window);
    } else {
        gtk_window_maximize(window);
    }
}

bool prefers_dark() {
    gboolean dark = FALSE;
    g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &dark, nullptr);
    return dark;
}

}  // namespace

// GDK does not follow this state on every window manager, so it is read from _NET_WM_STATE.
bool kept_above(GtkWindow* window) {
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    if (!gdk || !GDK_IS_X11_WINDOW(gdk))
        return (window_state(window) & GDK_WINDOW_STATE_ABOVE) != 0;
    Display* display = GDK_WINDOW_XDISPLAY(gdk);
    Atom state = XInternAtom(display, "_NET_WM_STATE", False);
    Atom above = XInternAtom(display, "_NET_WM_STATE_ABOVE", False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, GDK_WINDOW_XID(gdk), state, 0, 64, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        auto* atoms = reinterpret_cast<Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) found = found || atoms[i] == above;
    }
    if (data) XFree(data);
    return found;
}

ServiceResult call_window_service(GtkWindow* window, std::string_view command, const json& args) {
    if (const json* label = arg(args, "label");
        label && (!label->is_string() || label->get<std::string>() != "main")) {
        return AppError::bad_request("window not found: " + label->dump());
    }
    GtkWidget* widget = GTK_WIDGET(window);
    int scale = scale_of(window);
    GdkWindowState state = window_state(window);

    if (command == "close") {
        gtk_window_close(window);
        return json(nullptr);
    }
    if (command == "minimize") {
        gtk_window_iconify(window);
        return json(nullptr);
    }
    if (command == "toggle_maximize" || command == "internal_toggle_maximize") {
        if (command == "toggle_maximize" || gtk_window_get_resizable(window)) {
            toggle_maximize(window);
        }
        return json(nullptr);
    }
    if (command == "set_always_on_top") {
        auto on_top = bool_arg(args, "value");
        if (!on_top) return on_top.error();
        gtk_window_set_keep_above(window, *on_top);
        return json(nullptr);
    }
    if (command == "set_min_size") return set_size_limit(window, args, true);
    if (command == "set_max_size") return set_size_limit(window, args, false);

    if (command == "is_always_on_top") return json(kept_above(window));
    if (command == "is_maximized") return json(gtk_window_is_maximized(window) != FALSE);
    if (command == "is_minimized") return json((state & GDK_WINDOW_STATE_ICONIFIED) != 0);
    if (command == "is_fullscreen") return json((state & GDK_WINDOW_STATE_FULLSCREEN) != 0);
    if (command == "is_focused") return json(gtk_window_is_active(window) != FALSE);
    if (command == "is_visible") return json(gtk_widget_get_visible(widget) != FALSE);
    if (command == "is_decorated") return json(gtk_window_get_decorated(window) != FALSE);
    if (command == "is_resizable" || command == "is_maximizable") {
        return json(gtk_window_get_resizable(window) != FALSE);
    }
    if (command == "is_minimizable" || command == "is_closable") return json(true);
    if (command == "is_enabled") return json(gtk_widget_get_sensitive(widget) != FALSE);
    if (command == "title") {
        const char* title = gtk_window_get_title(window);
        return json(title ? title : "");
    }
    if (command == "theme") return json(prefers_dark() ? "dark" : "light");
    if (command == "scale_factor") return json(scale);
    if (command == "get_all_windows") return json::array({"main"});

    if (command == "inner_size") {
        int w = 0, h = 0;
        gtk_window_get_size(window, &w, &h);
        return physical_size(w, h, scale);
    }
    if (command == "outer_size" || command == "outer_position" || command == "inner_position") {
        GdkWindow* gdk = gtk_widget_get_window(widget);
        if (!gdk) return AppError::internal("the window is not realised");
        GdkRectangle frame;
        gdk_window_get_frame_extents(gdk, &frame);
        if (command == "outer_size") return physical_size(frame.width, frame.height, scale);
        if (command == "outer_position") return physical_point(frame.x, frame.y, scale);
        int x = 0, y = 0;
        gdk_window_get_origin(gdk, &x, &y);
        return physical_point(x, y, scale);
    }
    if (command == "cursor_position") {
        GdkDisplay* display = gtk_widget_get_display(widget);
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
        int x = 0, y = 0;
        gdk_device_get_position(pointer, nullptr, &x, &y);
        return json{{"x", x * scale}, {"y", y * scale}};
    }
    if (command == "current_monitor") return monitor_json(window_monitor(window));
    if (command == "primary_monitor") {
        return monitor_json(gdk_display_get_primary_monitor(gtk_widget_get_display(widget)));
    }
    if (command == "available_monitors") {
        GdkDisplay* display = gtk_widget_get_display(widget);
        json monitors = json::array();
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
            monitors.push_back(monitor_json(gdk_display_get_monitor(display, i)));
        }
        return monitors;
    }
    if (command == "monitor_from_point") {
        auto x = number_arg(args, "x");
        auto y = number_arg(args, "y");
        if (!x || !y) return AppError::bad_request("invalid arguments `x`, `y`: expected numbers");
        GdkDisplay* display = gtk_widget_get_display(widget);
        for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
            GdkMonitor* monitor = gdk_display_get_monitor(display, i);
            GdkRectangle a;
            gdk_monitor_get_geometry(monitor, &a);
            int s = gdk_monitor_get_scale_factor(monitor);
            if (*x >= a.x * s && *x < (a.x + a.width) * s && *y >= a.y * s &&
                *y < (a.y + a.height) * s) {
                return monitor_json(monitor);
            }
        }
        return json(nullptr);
    }
    return unavailable("plugin:window|" + std::string(command));
}

ServiceResult call_webview_service(WebKitWebView* view, std::string_view command) {
    GtkWidget* widget = GTK_WIDGET(view);
    int scale = gtk_widget_get_scale_factor(widget);
    if (command == "get_all_webviews")
        return json::array({{{"label", "main"}, {"windowLabel", "main"}}});
    if (command == "webview_size" || command == "webview_position") {
        GtkAllocation a;
        gtk_widget_get_allocation(widget, &a);
        if (command == "webview_size") return physical_size(a.width, a.height, scale);
        return physical_point(a.x, a.y, scale);
    }
    if (command == "internal_toggle_devtools") {
        WebKitSettings* settings = webkit_web_view_get_settings(view);
        webkit_settings_set_enable_developer_extras(settings, TRUE);
        WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
        if (webkit_web_inspector_get_web_view(inspector)) {
            webkit_web_inspector_close(inspector);
        } else {
            webkit_web_inspector_show(inspector);
        }
        return json(nullptr);
    }
    return unavailable("plugin:webview|" + std::string(command));
}

void begin_window_drag(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    gtk_window_begin_move_drag(window, GDK_BUTTON_PRIMARY, x, y, GDK_CURRENT_TIME);
}

}  // namespace tv
