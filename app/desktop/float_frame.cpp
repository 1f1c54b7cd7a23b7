#include "app/desktop/float_frame.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include "app/desktop/main_thread.h"
#include "app/shell/float_frame_rules.h"

namespace tv {

namespace {

constexpr int kBorder = 5;  // logical pixels; corners reach twice as far along each side

// The strips over the window's edges. The middle pieces of the top and bottom edges are the ones
// withdrawn outside float mode.
enum Strip { kTopLeft, kTop, kTopRight, kBottomLeft, kBottom, kBottomRight, kLeft, kRight };
constexpr int kStrips = 8;

bool inert_outside_float_mode(int strip) {
    return strip == kTop || strip == kBottom;
}

GdkRectangle strip_area(int strip, int width, int height) {
    int b = kBorder, c = 2 * kBorder;
    int middle = std::max(0, width - 2 * c);
    switch (strip) {
        case kTopLeft:
            return {0, 0, c, b};
        case kTop:
            return {c, 0, middle, b};
        case kTopRight:
            return {width - c, 0, c, b};
        case kBottomLeft:
            return {0, height - b, c, b};
        case kBottom:
            return {c, height - b, middle, b};
        case kBottomRight:
            return {width - c, height - b, c, b};
        case kLeft:
            return {0, 0, b, height};
        default:
            return {width - b, 0, b, height};
    }
}

const char* cursor_name(FrameEdge edge) {
    switch (edge) {
        case FrameEdge::Left:
            return "w-resize";
        case FrameEdge::Right:
            return "e-resize";
        case FrameEdge::Top:
            return "n-resize";
        case FrameEdge::Bottom:
            return "s-resize";
        case FrameEdge::TopLeft:
            return "nw-resize";
        case FrameEdge::TopRight:
            return "ne-resize";
        case FrameEdge::BottomLeft:
            return "sw-resize";
        default:
            return "se-resize";
    }
}

struct Drag {
    FrameEdge edge;
    double root_x, root_y;  // logical
    FrameRect start;        // physical client rectangle when the drag began
    FrameRect wanted;       // physical, last asked for
    int scale;
};

struct Frame {
    GtkWindow* window;
    FloatFrameState* state;
    std::array<GdkWindow*, kStrips> strips{};
    std::optional<Drag> drag;
};

GQuark frame_quark() {
    return g_quark_from_static_string("tv-float-frame");
}

Frame* frame_of(GtkWidget* widget) {
    return static_cast<Frame*>(g_object_get_qdata(G_OBJECT(widget), frame_quark()));
}

int strip_of(const Frame& frame, GdkWindow* window) {
    for (int i = 0; i < kStrips; ++i) {
        if (frame.strips[i] && frame.strips[i] == window) return i;
    }
    return -1;
}

void update_strips(Frame& frame) {
    bool resizable = gtk_window_get_resizable(frame.window);
    bool floating = frame.state->float_mode;
    for (int i = 0; i < kStrips; ++i) {
        GdkWindow* strip = frame.strips[i];
        if (!strip) continue;
        if (resizable && (floating || !inert_outside_float_mode(i))) {
            gdk_window_show(strip);
            gdk_window_raise(strip);
        } else {
            gdk_window_hide(strip);
        }
    }
}

void place_strips(Frame& frame) {
    int width = gtk_widget_get_allocated_width(GTK_WIDGET(frame.window));
    int height = gtk_widget_get_allocated_height(GTK_WIDGET(frame.window));
    for (int i = 0; i < kStrips; ++i) {
        if (!frame.strips[i]) continue;
        GdkRectangle area = strip_area(i, width, height);
        gdk_window_move_resize(frame.strips[i], area.x, area.y, std::max(1, area.width),
                               std::max(1, area.height));
    }
    update_strips(frame);
}

void on_realize(GtkWidget* widget, gpointer) {
    Frame* frame = frame_of(widget);
    GdkWindow* parent = gtk_widget_get_window(widget);
    GdkWindowAttr attributes{};
    attributes.wclass = GDK_INPUT_ONLY;
    attributes.window_type = GDK_WINDOW_CHILD;
    attributes.width = attributes.height = 1;
    attributes.event_mask = GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                            GDK_POINTER_MOTION_MASK | GDK_ENTER_NOTIFY_MASK;
    for (GdkWindow*& strip : frame->strips) {
        strip = gdk_window_new(parent, &attributes, 0);
        gdk_window_set_user_data(strip, widget);
    }
    place_strips(*frame);
}

void on_unrealize(GtkWidget* widget, gpointer) {
    Frame* frame = frame_of(widget);
    for (GdkWindow*& strip : frame->strips) {
        if (!strip) continue;
        gdk_window_set_user_data(strip, nullptr);
        gdk_window_destroy(strip);
        strip = nullptr;
    }
    frame->drag.reset();
}

void on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer) {
    place_strips(*frame_of(widget));
}

void on_map(GtkWidget* widget, gpointer) {
    update_strips(*frame_of(widget));
}

void on_resizable_changed(GObject* object, GParamSpec*, gpointer) {
    update_strips(*frame_of(GTK_WIDGET(object)));
}

// The edge under an event on a strip, in the window's coordinates.
std::optional<FrameEdge> edge_under(Frame& frame, GdkWindow* strip, double x, double y) {
    int sx = 0, sy = 0;
    gdk_window_get_position(strip, &sx, &sy);
    GtkWidget* widget = GTK_WIDGET(frame.window);
    return frame_edge_at(sx + static_cast<int>(x), sy + static_cast<int>(y),
                         gtk_widget_get_allocated_width(widget),
                         gtk_widget_get_allocated_height(widget), kBorder);
}

FrameRect client_rect(GtkWindow* window, int scale) {
    int x = 0, y = 0, width = 0, height = 0;
    gtk_window_get_position(window, &x, &y);
    gtk_window_get_size(window, &width, &height);
    return {x * scale, y * scale, (x + width) * scale, (y + height) * scale};
}

gboolean on_button_press(GtkWidget* widget, GdkEventButton* event, gpointer) {
    Frame* frame = frame_of(widget);
    if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS ||
        strip_of(*frame, event->window) < 0) {
        return FALSE;
    }
    auto edge = edge_under(*frame, event->window, event->x, event->y);
    if (!edge || !edge_resizes(*edge, frame->state->float_mode) ||
        !gtk_window_get_resizable(frame->window)) {
        return FALSE;
    }
    int scale = std::max(1, gtk_widget_get_scale_factor(widget));
    FrameRect start = client_rect(frame->window, scale);
    frame->drag = Drag{*edge, event->x_root, event->y_root, start, start, scale};
    return TRUE;
}

void resize_to(Frame& frame, const FrameRect& rect) {
    Drag& drag = *frame.drag;
    int s = drag.scale;
    gtk_window_resize(frame.window, std::max(1, (rect.right - rect.left) / s),
                      std::max(1, (rect.bottom - rect.top) / s));
    if (rect.left != drag.start.left || rect.top != drag.start.top) {
        gtk_window_move(frame.window, rect.left / s, rect.top / s);
    }
    drag.wanted = rect;
}

gboolean on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer) {
    Frame* frame = frame_of(widget);
    if (strip_of(*frame, event->window) < 0) return FALSE;
    if (!frame->drag) {
        if (auto edge = edge_under(*frame, event->window, event->x, event->y)) {
            GdkCursor* cursor =
                gdk_cursor_new_from_name(gdk_window_get_display(event->window), cursor_name(*edge));
            gdk_window_set_cursor(event->window, cursor);
            if (cursor) g_object_unref(cursor);
        }
        return TRUE;
    }
    Drag& drag = *frame->drag;
    auto dx = static_cast<std::int32_t>((event->x_root - drag.root_x) * drag.scale);
    auto dy = static_cast<std::int32_t>((event->y_root - drag.root_y) * drag.scale);
    FrameRect proposed = dragged_rect(drag.start, drag.edge, dx, dy);
    std::optional<FrameRect> rect = proposed;
    if (frame->state->aspect_lock) {
        rect =
            aspect_locked_rect(drag.edge, proposed, 96.0 * drag.scale, frame->state->chrome_height);
    }
    if (rect && rect->right > rect->left && rect->bottom > rect->top) resize_to(*frame, *rect);
    return TRUE;
}

gboolean on_button_release(GtkWidget* widget, GdkEventButton* event, gpointer) {
    Frame* frame = frame_of(widget);
    if (!frame->drag || event->button != GDK_BUTTON_PRIMARY) return FALSE;
    frame->drag.reset();
    return TRUE;
}

// The size limits may refuse the size asked for: keep the edge opposite the dragged one in place.
gboolean on_configure(GtkWidget* widget, GdkEventConfigure* event, gpointer) {
    Frame* frame = frame_of(widget);
    if (!frame->drag) return FALSE;
    const Drag& drag = *frame->drag;
    int s = drag.scale;
    bool anchor_right = drag.wanted.left != drag.start.left;
    bool anchor_bottom = drag.wanted.top != drag.start.top;
    if (!anchor_right && !anchor_bottom) return FALSE;
    int x = 0, y = 0;
    gtk_window_get_position(frame->window, &x, &y);
    int want_x = anchor_right ? drag.start.right / s - event->width : x;
    int want_y = anchor_bottom ? drag.start.bottom / s - event->height : y;
    if (want_x != x || want_y != y) gtk_window_move(frame->window, want_x, want_y);
    return FALSE;
}

}  // namespace

void install_float_frame_subclass(GtkWindow* window, FloatFrameState& state) {
    auto* frame = new Frame{window, &state, {}, std::nullopt};
    g_object_set_qdata_full(G_OBJECT(window), frame_quark(), frame,
                            [](gpointer data) { delete static_cast<Frame*>(data); });
    GtkWidget* widget = GTK_WIDGET(window);
    gtk_widget_add_events(widget, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK |
                                      GDK_POINTER_MOTION_MASK | GDK_STRUCTURE_MASK);
    g_signal_connect_after(widget, "realize", G_CALLBACK(on_realize), nullptr);
    g_signal_connect(widget, "unrealize", G_CALLBACK(on_unrealize), nullptr);
    g_signal_connect_after(widget, "size-allocate", G_CALLBACK(on_size_allocate), nullptr);
    g_signal_connect_after(widget, "map", G_CALLBACK(on_map), nullptr);
    g_signal_connect(widget, "notify::resizable", G_CALLBACK(on_resizable_changed), nullptr);
    g_signal_connect(widget, "button-press-event", G_CALLBACK(on_button_press), nullptr);
    g_signal_connect(widget, "motion-notify-event", G_CALLBACK(on_motion), nullptr);
    g_signal_connect(widget, "button-release-event", G_CALLBACK(on_button_release), nullptr);
    g_signal_connect(widget, "configure-event", G_CALLBACK(on_configure), nullptr);
    if (gtk_widget_get_realized(widget)) on_realize(widget, nullptr);

    // Float mode changes on a command thread; the strips follow on the main loop. The weak
    // reference goes with the last of the change handler and the runs it queued.
    std::shared_ptr<GWeakRef> weak(new GWeakRef, [](GWeakRef* ref) {
        g_weak_ref_clear(ref);
        delete ref;
    });
    g_weak_ref_init(weak.get(), window);
    state.on_change = [weak] {
        run_on_main_thread([weak] {
            auto* window = static_cast<GtkWidget*>(g_weak_ref_get(weak.get()));
            if (!window) return;
            if (Frame* frame = frame_of(window)) update_strips(*frame);
            g_object_unref(window);
        });
    };
}

}  // namespace tv
