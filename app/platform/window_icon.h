// The icon a window shows for its program, as the window manager reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/platform/windows.h"

namespace tv::platform {

struct WindowIcon {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;  // rows top to bottom
    // Per pixel, from the legacy icon's mask: true where the pixel is transparent. Empty for an
    // icon that carries alpha (_NET_WM_ICON) or a legacy icon without a mask.
    std::vector<bool> transparent;
};

// The window's first _NET_WM_ICON entry with sides 1 to 512, else its WM_HINTS icon pixmap with
// its mask; nullopt for none (or a window that is gone).
std::optional<WindowIcon> window_icon(WindowHandle window);

}  // namespace tv::platform
