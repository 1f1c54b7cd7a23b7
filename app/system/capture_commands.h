// The interface's captures: starting and ending a window's resident session, and one JPEG of a
// window for the page.
#pragma once

#include "app/shell/router.h"

namespace tv {

// wgc_session_acquire, wgc_session_release, os_capture_screen.
void register_capture_commands(Router& router);

}  // namespace tv
