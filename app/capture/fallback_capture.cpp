#include "app/capture/fallback_capture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/capture/image_frame.h"
#include "app/capture/window_geometry.h"
#include "app/platform/screen_pixels.h"

namespace tv {

namespace {

constexpr int kWgcWaitMs = 8000;

// The X text of the error a vanished window gives.
constexpr const char* kBadWindowText = "BadWindow (invalid Window parameter)";

// The monitor of the window as a root rectangle, with the window's place on it.
struct MonitorPlace {
    MonitorCrop crop;
    platform::Rect monitor;
};

Result<MonitorPlace> monitor_place(platform::WindowHandle window) {
    if (platform::window_iconic(window)) return AppError::screenshot("窗口已最小化，无法截图");
    auto crop = window_monitor_crop(window);
    if (!crop) return std::move(crop).error();
    auto rect = window_screen_rect(window);
    auto monitor = rect ? platform::monitor_for(*rect) : std::nullopt;
    if (!monitor) return AppError::screenshot("无法定位窗口所在显示器");
    return MonitorPlace{*crop, monitor->rect};
}

Result<Frame> cut_to_window(const Frame& monitor, const MonitorCrop& crop) {
    Frame frame = crop_window_from_monitor(monitor, crop.x, crop.y, crop.width, crop.height);
    if (frame.width == 0) return AppError::screenshot("窗口区域裁剪为空");
    return frame;
}

}  // namespace

Frame crop_window_from_monitor(const Frame& monitor, std::int64_t x, std::int64_t y,
                               std::int32_t width, std::int32_t height) {
    if (width < 1 || height < 1) return {};
    std::int64_t left = std::max<std::int64_t>(x, 0), top = std::max<std::int64_t>(y, 0);
    std::int64_t right = std::min<std::int64_t>(x + width, monitor.width);
    std::int64_t bottom = std::min<std::int64_t>(y + height, monitor.height);
    if (left >= right || top >= bottom) return {};
    Frame frame{std::uint32_t(width), std::uint32_t(height),
                std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)};
    std::size_t row_bytes = std::size_t(right - left) * 4;
    for (std::int64_t row = top; row < bottom; ++row) {
        std::memcpy(frame.pixels.data() + ((row - y) * width + (left - x)) * 4,
                    monitor.pixels.data() + (row * monitor.width + left) * 4, row_bytes);
    }
    return frame;
}

std::uint8_t half_float_to_byte(std::uint16_t half) {
    int exponent = (half >> 10) & 0x1F, mantissa = half & 0x3FF;
    double value = exponent == 31  ? INFINITY
                   : exponent == 0 ? std::ldexp(mantissa, -24)
                                   : std::ldexp(1.0 + mantissa / 1024.0, exponent - 15);
    if (half & 0x8000) value = -value;
    value = std::clamp(value, 0.0, 1.0) * 255.0 + 0.5;
    return std::uint8_t(std::clamp(value, 0.0, 255.0));
}

Result<Frame> print_window_capture(platform::WindowHandle window) {
    auto outer = platform::window_outer_rect(window);
    if (!outer) return AppError::screenshot(std::string("GetWindowRect失败: ") + kBadWindowText);
    if (outer->right - outer->left < 1 || outer->bottom - outer->top < 1) {
        return AppError::screenshot("PrintWindow 窗口尺寸无效");
    }
    auto bounds = window_screen_rect(window);
    if (!bounds) return std::move(bounds).error();
    auto read = platform::window_outer_image(window);
    if (read.outcome == platform::ReadOutcome::NoWindow) return AppError::screenshot("GetDC 失败");
    Frame whole = read.image ? frame_from_image(*read.image) : Frame{};
    if (whole.width == 0) return AppError::screenshot("GetDIBits 读取像素失败");
    std::uint32_t width = std::max(1, bounds->right - bounds->left);
    std::uint32_t height = std::max(1, bounds->bottom - bounds->top);
    Frame crop =
        crop_rgba(whole.pixels, whole.width, whole.height, std::int64_t(bounds->left) - outer->left,
                  std::int64_t(bounds->top) - outer->top, width, height);
    if (crop.width == 0) return AppError::screenshot("PrintWindow 可见区为空");
    return crop;
}

Result<Frame> desktop_crop_wgc_capture(platform::WindowHandle window) {
    auto place = monitor_place(window);
    if (!place) return std::move(place).error();
    // The one-time capture and its waiter share the slot; either may end first.
    struct Shot {
        std::mutex mutex;
        std::optional<Frame> frame;
        std::atomic<bool> done{false};
    };
    auto shot = std::make_shared<Shot>();
    std::thread reader;
    try {
        reader = std::thread([shot, rect = place->monitor] {
            auto image = platform::root_image(rect);
            if (image) {
                std::lock_guard lock(shot->mutex);
                shot->frame = frame_from_image(*image);
            }
            shot->done.store(true);
        });
    } catch (const std::system_error& e) {
        return AppError::screenshot(std::string("WGC 启动失败: ") + e.what());
    }
    auto begin = std::chrono::steady_clock::now();
    while (!shot->done.load() &&
           std::chrono::steady_clock::now() - begin <= std::chrono::milliseconds(kWgcWaitMs)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::optional<Frame> frame;
    {
        std::lock_guard lock(shot->mutex);
        frame = std::move(shot->frame);
    }
    if (shot->done.load()) {
        reader.join();
    } else {
        reader.detach();  // a server that never answers keeps only its own thread
    }
    if (!frame || frame->width == 0) {
        return AppError::screenshot("WGC 捕获超时(" + std::to_string(kWgcWaitMs) +
                                    "ms)，窗口可能不可见或无法被桌面合成器捕获");
    }
    return cut_to_window(*frame, place->crop);
}

Result<Frame> desktop_crop_dxgi_capture(platform::WindowHandle window) {
    auto place = monitor_place(window);
    if (!place) return std::move(place).error();
    std::string error;
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto read = platform::root_image_shm(place->monitor);
        if (read.image) return cut_to_window(frame_from_image(*read.image), place->crop);
        if (!read.setup_error.empty()) {
            return AppError::screenshot("DXGI 初始化失败: " + read.setup_error);
        }
        error = read.read_error;
    }
    return AppError::screenshot("DXGI 取帧失败: " + error);
}

}  // namespace tv
