// The interface's look at other programs' windows: checking a remembered handle against its
// title and class, asking whether a window exists or runs as root, the foreground window, the
// window list and the icons behind it.
#pragma once

#include "app/shell/router.h"

namespace tv {

// os_validate_window, os_window_exists, os_is_window_elevated, os_get_window_at_mouse,
// os_get_windows, os_get_alt_tab_windows, os_get_window_icons.
void register_other_window_commands(Router& router);

}  // namespace tv
