// The interface's door to its own main window: layouts, zoom, size, always on top and the float
// mode state, all held in the `MainWindowState` handed in. Each command looks the window up anew;
// without it the commands answer null, except os_get_window_size, which fails, and
// os_save_window_state, which records the state regardless.
#pragma once

#include <memory>

#include "app/shell/main_window_state.h"
#include "app/shell/router.h"

namespace tv {

// effect_restore_window, effect_login_window, effect_set_zoom_factor, os_set_window_size,
// os_get_window_size, os_set_always_on_top, os_get_float_width, os_get_window_state,
// os_save_window_state.
void register_window_commands(Router& router, std::shared_ptr<MainWindowState> main);

}  // namespace tv
