// The main window on GTK as the window-state rules and the main-window commands see it, and its
// hook-up at start: registered for the commands, its moves, float-mode resizes and close recorded
// for "window-pos.json", and its saved place and size restored.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include "app/shell/main_window_state.h"

namespace tv {

// Every call runs on the GTK main thread: inline when made there, otherwise queued to the main
// loop and waited for. A closed window or a main loop that does not answer is an Io failure.
class GtkShellWindow : public ShellWindow {
  public:
    // Made on the main thread; holds the window and the view weakly and drops the window's
    // default size.
    GtkShellWindow(GtkWindow* window, WebKitWebView* view);

    Result<double> scale_factor() override;
    Result<PhysicalSize> inner_size() override;
    Result<PhysicalPoint> outer_position() override;
    Result<PhysicalSize> outer_size() override;
    Result<std::vector<ScreenRect>> monitors() override;
    Result<std::optional<ScreenRect>> primary_monitor() override;

    Result<void> set_inner_size(PhysicalSize size) override;
    Result<void> set_logical_size(LogicalSize size) override;
    Result<void> set_min_logical_size(LogicalSize size) override;
    Result<void> set_outer_position(PhysicalPoint position) override;
    Result<void> set_resizable(bool resizable) override;
    Result<void> center() override;
    Result<void> show() override;
    Result<void> set_zoom_factor(double factor) override;
    Result<void> set_always_on_top(bool on_top) override;

  private:
    template <class T, class Fn>
    Result<T> on_main_thread(Fn fn);

    struct Refs;
    std::shared_ptr<Refs> refs_;  // shared with requests still queued on the main loop
    std::thread::id main_thread_;
};

// Registers the hidden main window in `main` for the commands, records its events and restores it
// (see restore_window_pos); call once on the main thread, after install_float_frame_subclass.
void restore_main_window(std::shared_ptr<MainWindowState> main, GtkWindow* window,
                         WebKitWebView* view, const std::optional<std::filesystem::path>& data_dir,
                         LogicalSize normal_layout);

}  // namespace tv
