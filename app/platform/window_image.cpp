#include "app/platform/window_image.h"

#include <X11/Xutil.h>

#include "app/platform/x_display.h"
#include "app/platform/x_image.h"
#include "app/platform/x_properties.h"

namespace tv::platform {

std::optional<PixelImage> window_image(WindowHandle handle) {
    auto window = as_window(handle);
    Display* display = thread_display();
    if (!window || !display) return std::nullopt;
    XErrorTrap trap(display);
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, *window, &attrs) || attrs.map_state != IsViewable) {
        return std::nullopt;
    }
    XImage* image =
        XGetImage(display, *window, 0, 0, attrs.width, attrs.height, AllPlanes, ZPixmap);
    if (!image) return std::nullopt;
    return adopt_image(image);
}

}  // namespace tv::platform
