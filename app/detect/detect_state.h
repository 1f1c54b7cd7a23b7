// The detection record, one for the application behind the fair mutex of its slot: the remote
// service's settings and client, the one cached frame and the board rectangle of each window.
// Inside the mutex the frame and the rectangles each have a reader-writer lock of their own,
// held only for the body of one read or write, so that no one holds both.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <string>
#include <utility>

#include "app/capture/frame.h"
#include "app/detect/board_rect.h"
#include "app/detect/vision_settings.h"
#include "app/net/http_post.h"
#include "app/platform/windows.h"
#include "app/shell/app_error.h"

namespace tv {

using platform::WindowHandle;

template <class T>
class RwLocked {
  public:
    RwLocked() = default;
    // Moved only while nothing shares it (the record is built by value at start-up).
    RwLocked(RwLocked&& other) noexcept : value_(std::move(other.value_)) {}
    RwLocked& operator=(RwLocked&&) = delete;

    template <class Fn>
    auto read(Fn fn) const {
        std::shared_lock lock(mutex_);
        return fn(static_cast<const T&>(value_));
    }
    template <class Fn>
    auto write(Fn fn) {
        std::unique_lock lock(mutex_);
        return fn(value_);
    }

  private:
    mutable std::shared_mutex mutex_;
    T value_{};
};

struct CachedFrame {
    std::string fingerprint;
    SharedFrame frame;
};

struct DetectState {
    std::filesystem::path settings_file;  // "vision.json", read again by `detect_set_server`
    VisionSettings settings;
    std::optional<std::string> vision_base;
    std::unique_ptr<HttpPostClient> vision_client;
    RwLocked<std::optional<CachedFrame>> latest_frame;  // replaced by every capture, never emptied
    RwLocked<std::map<WindowHandle, BoardRectEntry>> board_rects;
};

// The cached frame when `fingerprint` is its fingerprint, byte for byte; Detect
// "无缓存帧，请先采集" (nothing cached) or "帧已被更新的截图覆盖，请重新采集".
Result<SharedFrame> cached_frame_matching(const DetectState& state, const std::string& fingerprint);

struct FrameSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// Detect "无缓存帧，请先采集" when nothing is cached.
Result<FrameSize> cached_frame_size(const DetectState& state);

// Replaces the frame and its fingerprint.
void cache_frame(DetectState& state, SharedFrame frame, std::string fingerprint);

// Stores {no pending, rect, manual} for the window, replacing its entry.
void set_board_rect(DetectState& state, WindowHandle window, const BoardRect& rect);

// A copy of the window's entry.
std::optional<BoardRectEntry> board_rect_entry(const DetectState& state, WindowHandle window);

}  // namespace tv
