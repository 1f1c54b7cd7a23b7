// One-time reads of pixels from the server.
#pragma once

#include <optional>

#include "app/platform/pixel_image.h"
#include "app/platform/windows.h"

namespace tv::platform {

// The window's own area as the screen shows it (XGetImage); nullopt when it is not viewable or
// is gone.
std::optional<PixelImage> window_image(WindowHandle window);

}  // namespace tv::platform
