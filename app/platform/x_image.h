// XImages handed out as PixelImages.
#pragma once

#include <X11/Xlib.h>

#include "app/platform/pixel_image.h"

namespace tv::platform {

// A pixmap has no visual, so its images come without channel masks: the screen's are theirs.
void give_screen_masks(Display* display, XImage* image);

// Takes the image over: it is destroyed with the last holder of the data.
PixelImage adopt_image(XImage* image);
// The image's pixels without taking it over: valid while the image lives unchanged.
PixelImage view_of(const XImage* image);

}  // namespace tv::platform
