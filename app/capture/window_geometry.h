// Where a window is on the screen and on its monitor, and the mapping of frame points into its
// client area. Frame pixel (0, 0) is the top-left corner of window_screen_rect.
#pragma once

#include <cstdint>

#include "app/platform/windows.h"
#include "app/shell/app_error.h"

namespace tv {

using platform::Rect;
using platform::WindowHandle;

// The window's place on the monitor nearest to it: its offset from the monitor's corner (either
// may be negative) and its size.
struct MonitorCrop {
    std::int64_t monitor = 0;
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// The window's visible frame (its manager's frame less a drawn shadow), else its outer
// rectangle; Screenshot "无法获取窗口位置".
Result<Rect> window_screen_rect(WindowHandle window);

// Screenshot: window_screen_rect's error, "无法定位窗口所在显示器" (no monitor),
// "无法获取显示器信息".
Result<MonitorCrop> window_monitor_crop(WindowHandle window);

struct ClientPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const ClientPoint&) const = default;
};

// Frame point (x, y) in the window's client coordinates; Screenshot window_screen_rect's error
// or "窗口内坐标换算失败".
Result<ClientPoint> client_offset_in_frame(WindowHandle window, std::int32_t x, std::int32_t y);

}  // namespace tv
