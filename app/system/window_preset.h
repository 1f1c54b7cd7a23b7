// The main window's size presets: the window entries of the built-in configuration read by label.
#pragma once

#include <span>

#include "app/config/builtin_config.h"
#include "app/shell/app_error.h"

namespace tv {

// A window-size preset in logical pixels.
struct WindowPreset {
    double width = 0;
    double height = 0;
    double min_width = 0;
    double min_height = 0;
    double max_width = 0;
    double max_height = 0;
    bool operator==(const WindowPreset&) const = default;
};

// The preset "main-jieqi" (Jieqi layout) or "main"; an error names what the entries lack.
Result<WindowPreset> find_main_window_preset(std::span<const WindowEntry> windows, bool jieqi);

// As above; a configuration without the preset is a fault of the program and stops it.
WindowPreset main_window_config(std::span<const WindowEntry> windows, bool jieqi);

}  // namespace tv
