// The one-time captures that stand in when a window's resident session gives no frame: the
// window's own pixels, and two crops of its monitor as the screen shows it (covering windows
// included). Each gives a Frame aligned with window_screen_rect, or a Screenshot error.
#pragma once

#include <cstdint>

#include "app/capture/frame.h"
#include "app/platform/windows.h"
#include "app/shell/app_error.h"

namespace tv {

// The frame window's composite pixmap, else its pixels on the screen, cut to the frame bounds:
// "GetWindowRect失败: ", "PrintWindow 窗口尺寸无效", "GetDC 失败" (unreadable attributes),
// "GetDIBits 读取像素失败" (no image), "PrintWindow 可见区为空", or window_screen_rect's error.
Result<Frame> print_window_capture(platform::WindowHandle window);

// The window's monitor read from the root on a thread of its own (waited for up to 8000 ms)
// and cut to the window: "窗口已最小化，无法截图", window_monitor_crop's errors, "WGC 启动失败: ",
// "WGC 捕获超时(8000ms)，窗口可能不可见或无法被桌面合成器捕获", "窗口区域裁剪为空".
Result<Frame> desktop_crop_wgc_capture(platform::WindowHandle window);

// The same through shared memory, three tries: "窗口已最小化，无法截图", window_monitor_crop's
// errors, "DXGI 初始化失败: " (no MIT-SHM), "DXGI 取帧失败: ", "窗口区域裁剪为空".
Result<Frame> desktop_crop_dxgi_capture(platform::WindowHandle window);

// The window's part of a monitor image: a width × height frame whose (0, 0) is the window's
// corner at (x, y) of the image, zero where the window lies off the image; 0 × 0 when nothing
// of it is on the image.
Frame crop_window_from_monitor(const Frame& monitor, std::int64_t x, std::int64_t y,
                               std::int32_t width, std::int32_t height);

// One channel of a 16-bit float pixel as a byte: clamped to [0, 1], × 255, rounded.
std::uint8_t half_float_to_byte(std::uint16_t half);

}  // namespace tv
