// The main window as the desktop shell offers it to the rest of the program: the requests it
// answers and the events it reports.
#pragma once

#include <optional>
#include <vector>

#include "app/shell/app_error.h"
#include "app/shell/window_pos_rules.h"

namespace tv {

// The main window as the desktop shell offers it. Calls may come from any thread; the shell
// carries them to the window's event loop. A failure carries the shell's own description.
class ShellWindow {
  public:
    virtual ~ShellWindow() = default;

    virtual Result<double> scale_factor() = 0;
    virtual Result<PhysicalSize> inner_size() = 0;
    virtual Result<PhysicalPoint> outer_position() = 0;
    virtual Result<PhysicalSize> outer_size() = 0;
    virtual Result<std::vector<ScreenRect>> monitors() = 0;
    // None when the display names no primary monitor.
    virtual Result<std::optional<ScreenRect>> primary_monitor() = 0;

    virtual Result<void> set_inner_size(PhysicalSize size) = 0;
    virtual Result<void> set_logical_size(LogicalSize size) = 0;
    virtual Result<void> set_min_logical_size(LogicalSize size) = 0;
    virtual Result<void> set_outer_position(PhysicalPoint position) = 0;
    virtual Result<void> set_resizable(bool resizable) = 0;
    virtual Result<void> center() = 0;
    virtual Result<void> show() = 0;
    virtual Result<void> set_zoom_factor(double factor) = 0;
    virtual Result<void> set_always_on_top(bool on_top) = 0;
};

struct WindowEvent {
    enum class Kind { Resized, Moved, CloseRequested, Destroyed };
    Kind kind;
    PhysicalSize size;       // Resized: the new inner size
    PhysicalPoint position;  // Moved: the new outer position
};

}  // namespace tv
