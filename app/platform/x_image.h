// XImages handed out as PixelImages.
#pragma once

#include <X11/Xlib.h>

#include "app/platform/pixel_image.h"

namespace tv::platform {

// Takes the image over: it is destroyed with the last holder of the data.
PixelImage adopt_image(XImage* image);

}  // namespace tv::platform
