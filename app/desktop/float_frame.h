// The resize borders of the undecorated main window. Thin input-only strips lie over the window's
// edges; a drag on one resizes the window, keeping the board's shape in float mode with the board
// shown (see aspect_locked_rect). Outside float mode the top and bottom strips are withdrawn, so
// a press there reaches the page and the height stays put; the corners resize in both modes.
#pragma once

#include <gtk/gtk.h>

#include "app/shell/float_mode.h"

namespace tv {

// Installs the borders for the life of the window; call once on the main thread, before the
// first command can change `state`. Takes over `state.on_change`.
void install_float_frame_subclass(GtkWindow* window, FloatFrameState& state);

}  // namespace tv
