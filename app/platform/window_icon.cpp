#include "app/platform/window_icon.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <bit>

#include "app/platform/x_display.h"
#include "app/platform/x_properties.h"

namespace tv::platform {

namespace {

constexpr unsigned long kMaxSide = 512;

// _NET_WM_ICON holds entries of width, height and width × height ARGB words.
std::optional<WindowIcon> net_icon(Display* display, Window window) {
    auto words = long_property(display, window, atoms(display).net_wm_icon, XA_CARDINAL);
    if (!words) return std::nullopt;
    std::size_t at = 0;
    while (at + 2 <= words->size()) {
        unsigned long width = (*words)[at] & 0xFFFFFFFFu, height = (*words)[at + 1] & 0xFFFFFFFFu;
        std::size_t pixels = std::size_t(width) * height;
        if (width > 1u << 16 || height > 1u << 16 || words->size() - at - 2 < pixels) break;
        if (width >= 1 && width <= kMaxSide && height >= 1 && height <= kMaxSide) {
            WindowIcon icon{std::uint32_t(width), std::uint32_t(height), {}, {}};
            icon.rgba.reserve(pixels * 4);
            for (std::size_t i = 0; i < pixels; ++i) {
                unsigned long argb = (*words)[at + 2 + i];
                icon.rgba.insert(icon.rgba.end(),
                                 {std::uint8_t(argb >> 16), std::uint8_t(argb >> 8),
                                  std::uint8_t(argb), std::uint8_t(argb >> 24)});
            }
            return icon;
        }
        at += 2 + pixels;
    }
    return std::nullopt;
}

XImage* drawable_image(Display* display, Drawable drawable, unsigned int* width,
                       unsigned int* height) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int border = 0, depth = 0;
    if (!XGetGeometry(display, drawable, &root, &x, &y, width, height, &border, &depth) ||
        *width < 1 || *width > kMaxSide || *height < 1 || *height > kMaxSide) {
        return nullptr;
    }
    return XGetImage(display, drawable, 0, 0, *width, *height, AllPlanes, ZPixmap);
}

std::uint8_t channel(unsigned long pixel, unsigned long mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask & 1)) mask >>= 1, ++shift;
    unsigned long value = (pixel >> shift) & mask;
    return std::uint8_t(mask >= 0xFF ? value >> (std::bit_width(mask) - 8) : value * 255 / mask);
}

// The pixmap and mask of WM_HINTS; the pixmap's pixels carry no alpha.
std::optional<WindowIcon> legacy_icon(Display* display, Window window) {
    XWMHints* hints = XGetWMHints(display, window);
    if (!hints) return std::nullopt;
    Pixmap pixmap = hints->flags & IconPixmapHint ? hints->icon_pixmap : None;
    Pixmap mask = hints->flags & IconMaskHint ? hints->icon_mask : None;
    XFree(hints);
    if (pixmap == None) return std::nullopt;
    unsigned int width = 0, height = 0;
    XImage* colours = drawable_image(display, pixmap, &width, &height);
    if (!colours) return std::nullopt;
    Visual* visual = DefaultVisual(display, DefaultScreen(display));
    WindowIcon icon{width, height, {}, {}};
    icon.rgba.reserve(std::size_t(width) * height * 4);
    for (unsigned int y = 0; y < height; ++y) {
        for (unsigned int x = 0; x < width; ++x) {
            unsigned long pixel = XGetPixel(colours, int(x), int(y));
            icon.rgba.insert(icon.rgba.end(),
                             {channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                              channel(pixel, visual->blue_mask), 0});
        }
    }
    XDestroyImage(colours);
    unsigned int mask_width = 0, mask_height = 0;
    XImage* bits =
        mask == None ? nullptr : drawable_image(display, mask, &mask_width, &mask_height);
    if (bits && mask_width >= width && mask_height >= height) {
        icon.transparent.resize(std::size_t(width) * height);
        for (unsigned int y = 0; y < height; ++y) {
            for (unsigned int x = 0; x < width; ++x) {
                // A set X mask bit shows the pixel.
                icon.transparent[std::size_t(y) * width + x] = XGetPixel(bits, int(x), int(y)) == 0;
            }
        }
    }
    if (bits) XDestroyImage(bits);
    return icon;
}

}  // namespace

std::optional<WindowIcon> window_icon(WindowHandle handle) {
    auto window = as_window(handle);
    Display* display = thread_display();
    if (!window || !display) return std::nullopt;
    if (auto icon = net_icon(display, *window)) return icon;
    XErrorTrap trap(display);
    auto icon = legacy_icon(display, *window);
    if (trap.failed()) return std::nullopt;
    return icon;
}

}  // namespace tv::platform
