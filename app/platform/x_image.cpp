#include "app/platform/x_image.h"

#include <X11/Xutil.h>

namespace tv::platform {

void give_screen_masks(Display* display, XImage* image) {
    if (!image || image->red_mask || image->green_mask || image->blue_mask) return;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    image->red_mask = visual->red_mask;
    image->green_mask = visual->green_mask;
    image->blue_mask = visual->blue_mask;
}

PixelImage view_of(const XImage* image) {
    PixelImage pixels;
    pixels.width = image->width;
    pixels.height = image->height;
    pixels.depth = image->depth;
    pixels.bits_per_pixel = image->bits_per_pixel;
    pixels.bytes_per_line = image->bytes_per_line;
    pixels.big_endian = image->byte_order == MSBFirst;
    pixels.red_mask = std::uint32_t(image->red_mask);
    pixels.green_mask = std::uint32_t(image->green_mask);
    pixels.blue_mask = std::uint32_t(image->blue_mask);
    pixels.data = std::shared_ptr<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(image->data), [](const std::uint8_t*) {});
    return pixels;
}

PixelImage adopt_image(XImage* image) {
    PixelImage pixels = view_of(image);
    pixels.data =
        std::shared_ptr<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(image->data),
                                            [image](const std::uint8_t*) { XDestroyImage(image); });
    return pixels;
}

}  // namespace tv::platform
