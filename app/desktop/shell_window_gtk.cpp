#include "app/desktop/shell_window_gtk.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <future>

#include "app/desktop/main_thread.h"
#include "app/desktop/window_service.h"
#include "app/shell/float_mode.h"

namespace tv {

namespace {

using nlohmann::json;

// How long a command waits for the main loop before it gives up on the window.
constexpr auto kAnswerTime = std::chrono::seconds(5);

int scale_of(GtkWindow* window) {
    return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window)));
}

// A logical GTK length for a physical one, at least one pixel.
int logical(double physical, int scale) {
    return std::max(1, static_cast<int>(std::lround(physical / scale)));
}

// The outer rectangle in logical pixels: the frame once the window is on screen, else the
// place and size GTK will give it. A window being destroyed has none.
Result<GdkRectangle> outer_rect(GtkWindow* window) {
    if (gtk_widget_in_destruction(GTK_WIDGET(window))) return AppError::io("主窗口已关闭");
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkRectangle rect{};
    if (gdk && gtk_widget_get_mapped(GTK_WIDGET(window))) {
        gdk_window_get_frame_extents(gdk, &rect);
        return rect;
    }
    gtk_window_get_position(window, &rect.x, &rect.y);
    gtk_window_get_size(window, &rect.width, &rect.height);
    return rect;
}

ScreenRect physical_rect(const GdkRectangle& rect, int scale) {
    return {{saturating_i32(static_cast<double>(rect.x) * scale),
             saturating_i32(static_cast<double>(rect.y) * scale)},
            {saturating_u32(static_cast<double>(rect.width) * scale),
             saturating_u32(static_cast<double>(rect.height) * scale)}};
}

ScreenRect monitor_rect(GdkMonitor* monitor) {
    GdkRectangle area;
    gdk_monitor_get_geometry(monitor, &area);
    return physical_rect(area, gdk_monitor_get_scale_factor(monitor));
}

// The monitor a window is centred on: its own, else the primary one, else the first.
GdkMonitor* centre_monitor(GtkWindow* window) {
    GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
    GdkMonitor* monitor = gdk ? gdk_display_get_monitor_at_window(display, gdk)
                              : gdk_display_get_primary_monitor(display);
    return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

// Moves the window to the middle of its monitor; true when it is there already.
bool move_to_centre(GtkWindow* window) {
    GdkMonitor* monitor = centre_monitor(window);
    auto outer = outer_rect(window);
    if (!monitor || !outer) return true;
    int scale = scale_of(window);
    PhysicalPoint centre =
        centred_position(monitor_rect(monitor), physical_rect(*outer, scale).size);
    int x = centre.x / scale, y = centre.y / scale;
    if (x == outer->x && y == outer->y) return true;
    gtk_window_move(window, x, y);
    return false;
}

// A size asked for just before the centring reaches the window only when the window manager
// answers, so the window is centred again at each size it takes, until it shows centred or for
// at most this long.
constexpr guint kCentringTime = 1000;  // ms

struct Centring {
    gulong configured = 0;
    guint expiry = 0;
    ~Centring() {
        if (expiry) g_source_remove(expiry);
    }
};

GQuark centring_quark() {
    return g_quark_from_static_string("tv-centring");
}

void stop_centring(GtkWindow* window) {
    auto* centring = static_cast<Centring*>(g_object_get_qdata(G_OBJECT(window), centring_quark()));
    if (!centring) return;
    g_signal_handler_disconnect(window, centring->configured);
    g_object_set_qdata(G_OBJECT(window), centring_quark(), nullptr);  // deletes it
}

void keep_centred(GtkWindow* window) {
    stop_centring(window);
    gtk_container_check_resize(GTK_CONTAINER(window));  // sends a size asked for just before
    move_to_centre(window);
    auto* centring = new Centring;
    centring->configured = g_signal_connect(
        window, "configure-event",
        G_CALLBACK(+[](GtkWidget* widget, GdkEventConfigure*, gpointer) -> gboolean {
            if (move_to_centre(GTK_WINDOW(widget))) stop_centring(GTK_WINDOW(widget));
            return FALSE;
        }),
        nullptr);
    centring->expiry = g_timeout_add(
        kCentringTime,
        [](gpointer window) -> gboolean {
            auto* centring =
                static_cast<Centring*>(g_object_get_qdata(G_OBJECT(window), centring_quark()));
            centring->expiry = 0;  // this source ends here
            stop_centring(GTK_WINDOW(window));
            return G_SOURCE_REMOVE;
        },
        window);
    g_object_set_qdata_full(G_OBJECT(window), centring_quark(), centring,
                            [](gpointer data) { delete static_cast<Centring*>(data); });
}

}  // namespace

struct GtkShellWindow::Refs {
    GWeakRef window;
    GWeakRef view;
    ~Refs() {
        g_weak_ref_clear(&window);
        g_weak_ref_clear(&view);
    }
};

GtkShellWindow::GtkShellWindow(GtkWindow* window, WebKitWebView* view)
    : refs_(std::make_shared<Refs>()), main_thread_(std::this_thread::get_id()) {
    g_weak_ref_init(&refs_->window, window);
    g_weak_ref_init(&refs_->view, view);
    // From here on the window is sized only by what it is asked for: GTK would otherwise hold a
    // window that is not resizable at least at its default size, whatever size it is given.
    gtk_window_set_default_size(window, -1, -1);
}

template <class T, class Fn>
Result<T> GtkShellWindow::on_main_thread(Fn fn) {
    auto run = [refs = refs_, fn]() -> Result<T> {
        auto* window = static_cast<GtkWindow*>(g_weak_ref_get(&refs->window));
        if (!window) return AppError::io("主窗口已关闭");
        auto* view = static_cast<WebKitWebView*>(g_weak_ref_get(&refs->view));
        Result<T> result = fn(window, view);
        if (view) g_object_unref(view);
        g_object_unref(window);
        return result;
    };
    if (std::this_thread::get_id() == main_thread_) return run();
    auto outcome = std::make_shared<std::promise<Result<T>>>();
    auto answer = outcome->get_future();
    run_on_main_thread([outcome, run] { outcome->set_value(run()); });
    if (answer.wait_for(kAnswerTime) != std::future_status::ready) {
        return AppError::io("主窗口无响应");
    }
    return answer.get();
}

Result<double> GtkShellWindow::scale_factor() {
    return on_main_thread<double>(
        [](GtkWindow* w, WebKitWebView*) -> Result<double> { return scale_of(w); });
}

Result<PhysicalSize> GtkShellWindow::inner_size() {
    return on_main_thread<PhysicalSize>([](GtkWindow* w, WebKitWebView*) -> Result<PhysicalSize> {
        GdkRectangle rect{};
        gtk_window_get_size(w, &rect.width, &rect.height);
        return physical_rect(rect, scale_of(w)).size;
    });
}

Result<PhysicalPoint> GtkShellWindow::outer_position() {
    return on_main_thread<PhysicalPoint>([](GtkWindow* w, WebKitWebView*) -> Result<PhysicalPoint> {
        auto rect = outer_rect(w);
        if (!rect) return std::move(rect).error();
        return physical_rect(*rect, scale_of(w)).origin;
    });
}

Result<PhysicalSize> GtkShellWindow::outer_size() {
    return on_main_thread<PhysicalSize>([](GtkWindow* w, WebKitWebView*) -> Result<PhysicalSize> {
        auto rect = outer_rect(w);
        if (!rect) return std::move(rect).error();
        return physical_rect(*rect, scale_of(w)).size;
    });
}

Result<std::vector<ScreenRect>> GtkShellWindow::monitors() {
    return on_main_thread<std::vector<ScreenRect>>(
        [](GtkWindow* w, WebKitWebView*) -> Result<std::vector<ScreenRect>> {
            GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(w));
            std::vector<ScreenRect> rects;
            for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
                rects.push_back(monitor_rect(gdk_display_get_monitor(display, i)));
            }
            return rects;
        });
}

Result<std::optional<ScreenRect>> GtkShellWindow::primary_monitor() {
    return on_main_thread<std::optional<ScreenRect>>(
        [](GtkWindow* w, WebKitWebView*) -> Result<std::optional<ScreenRect>> {
            GdkMonitor* primary =
                gdk_display_get_primary_monitor(gtk_widget_get_display(GTK_WIDGET(w)));
            if (!primary) return std::optional<ScreenRect>();
            return std::optional(monitor_rect(primary));
        });
}

namespace {

// A window request that cannot fail once the window is there.
template <class Apply>
auto request(Apply apply) {
    return [apply](GtkWindow* w, WebKitWebView* view) -> Result<void> {
        apply(w, view);
        return {};
    };
}

}  // namespace

Result<void> GtkShellWindow::set_inner_size(PhysicalSize size) {
    return on_main_thread<void>(request([size](GtkWindow* w, WebKitWebView*) {
        int scale = scale_of(w);
        gtk_window_resize(w, logical(size.width, scale), logical(size.height, scale));
    }));
}

Result<void> GtkShellWindow::set_logical_size(LogicalSize size) {
    return on_main_thread<void>(request([size](GtkWindow* w, WebKitWebView*) {
        gtk_window_resize(w, logical(size.width, 1), logical(size.height, 1));
    }));
}

// Through the window service, which keeps the pages' limits: a new minimum replaces the old one.
Result<void> GtkShellWindow::set_min_logical_size(LogicalSize size) {
    return on_main_thread<void>([size](GtkWindow* w, WebKitWebView*) -> Result<void> {
        json value = {{"width", size.width}, {"height", size.height}};
        auto set = call_window_service(w, "set_min_size", {{"value", value}});
        if (!set) return AppError::io(set.error().text());
        return {};
    });
}

Result<void> GtkShellWindow::set_outer_position(PhysicalPoint position) {
    return on_main_thread<void>(request([position](GtkWindow* w, WebKitWebView*) {
        int scale = scale_of(w);
        gtk_window_move(w, position.x / scale, position.y / scale);
    }));
}

Result<void> GtkShellWindow::set_resizable(bool resizable) {
    return on_main_thread<void>(request(
        [resizable](GtkWindow* w, WebKitWebView*) { gtk_window_set_resizable(w, resizable); }));
}

Result<void> GtkShellWindow::center() {
    return on_main_thread<void>([](GtkWindow* w, WebKitWebView*) -> Result<void> {
        if (!centre_monitor(w)) return AppError::io("没有可用的显示器");
        if (auto outer = outer_rect(w); !outer) return std::move(outer).error();
        keep_centred(w);
        return {};
    });
}

Result<void> GtkShellWindow::show() {
    return on_main_thread<void>(
        request([](GtkWindow* w, WebKitWebView*) { gtk_widget_show(GTK_WIDGET(w)); }));
}

Result<void> GtkShellWindow::set_zoom_factor(double factor) {
    return on_main_thread<void>([factor](GtkWindow*, WebKitWebView* view) -> Result<void> {
        if (!view) return AppError::io("主窗口没有网页视图");
        webkit_web_view_set_zoom_level(view, factor);
        return {};
    });
}

Result<void> GtkShellWindow::set_always_on_top(bool on_top) {
    return on_main_thread<void>(
        request([on_top](GtkWindow* w, WebKitWebView*) { gtk_window_set_keep_above(w, on_top); }));
}

namespace {

// What the window looked like at its last configure event, to tell moves from resizes.
struct Recorder {
    std::shared_ptr<MainWindowState> main;
    std::shared_ptr<GtkShellWindow> window;
    std::optional<PhysicalPoint> position;
    std::optional<PhysicalSize> size;
};

gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
    auto* recorder = static_cast<Recorder*>(data);
    ShellWindow& window = *recorder->window;
    auto size = window.inner_size();
    if (size && recorder->size != *size) {
        recorder->size = *size;
        on_main_window_event(recorder->main->store, window,
                             {WindowEvent::Kind::Resized, *size, {}});
    }
    auto position = window.outer_position();
    if (position && recorder->position != *position) {
        recorder->position = *position;
        on_main_window_event(recorder->main->store, window,
                             {WindowEvent::Kind::Moved, {}, *position});
    }
    return FALSE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
    auto* recorder = static_cast<Recorder*>(data);
    on_main_window_event(recorder->main->store, *recorder->window,
                         {WindowEvent::Kind::CloseRequested, {}, {}});
    return FALSE;
}

void on_destroy(GtkWidget*, gpointer data) {
    auto* recorder = static_cast<Recorder*>(data);
    on_main_window_event(recorder->main->store, *recorder->window,
                         {WindowEvent::Kind::Destroyed, {}, {}});
    recorder->main->register_window(nullptr);
}

}  // namespace

void restore_main_window(std::shared_ptr<MainWindowState> main, GtkWindow* window,
                         WebKitWebView* view, const std::optional<std::filesystem::path>& data_dir,
                         LogicalSize normal_layout) {
    auto shell = std::make_shared<GtkShellWindow>(window, view);
    main->register_window(shell);
    auto* recorder = new Recorder{main, shell, std::nullopt, std::nullopt};
    g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), recorder);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), recorder);
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(on_destroy), recorder,
        [](gpointer data, GClosure*) { delete static_cast<Recorder*>(data); }, G_CONNECT_AFTER);
    restore_window_pos(main->store, *shell, data_dir, normal_layout);
}

}  // namespace tv
