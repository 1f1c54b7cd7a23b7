#include "app/capture/window_geometry.h"

#include <algorithm>
#include <limits>

namespace tv {

Result<Rect> window_screen_rect(WindowHandle window) {
    if (auto frame = platform::window_frame_rect(window)) return *frame;
    if (auto outer = platform::window_outer_rect(window)) return *outer;
    return AppError::screenshot("无法获取窗口位置");
}

Result<MonitorCrop> window_monitor_crop(WindowHandle window) {
    auto rect = window_screen_rect(window);
    if (!rect) return std::move(rect).error();
    auto monitor = platform::monitor_for(*rect);
    if (!monitor) return AppError::screenshot("无法定位窗口所在显示器");
    const Rect& m = monitor->rect;
    if (m.right <= m.left || m.bottom <= m.top) return AppError::screenshot("无法获取显示器信息");
    return MonitorCrop{monitor->id, std::int64_t(rect->left) - m.left,
                       std::int64_t(rect->top) - m.top, rect->right - rect->left,
                       rect->bottom - rect->top};
}

Result<ClientPoint> client_offset_in_frame(WindowHandle window, std::int32_t x, std::int32_t y) {
    auto rect = window_screen_rect(window);
    if (!rect) return std::move(rect).error();
    auto clamp = [](std::int64_t value) {
        return std::int32_t(std::clamp<std::int64_t>(value,
                                                     std::numeric_limits<std::int32_t>::min(),
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    auto point = platform::root_to_window(
        window, {clamp(std::int64_t(rect->left) + x), clamp(std::int64_t(rect->top) + y)});
    if (!point) return AppError::screenshot("窗口内坐标换算失败");
    return ClientPoint{point->x, point->y};
}

}  // namespace tv
