#include "app/detect/detect_state.h"

namespace tv {

namespace {

constexpr const char* kNothingCached = "无缓存帧，请先采集";

}  // namespace

Result<SharedFrame> cached_frame_matching(const DetectState& state,
                                          const std::string& fingerprint) {
    return state.latest_frame.read(
        [&](const std::optional<CachedFrame>& cached) -> Result<SharedFrame> {
            if (!cached) return AppError::detect(kNothingCached);
            if (cached->fingerprint != fingerprint) {
                return AppError::detect("帧已被更新的截图覆盖，请重新采集");
            }
            return cached->frame;
        });
}

Result<FrameSize> cached_frame_size(const DetectState& state) {
    return state.latest_frame.read(
        [](const std::optional<CachedFrame>& cached) -> Result<FrameSize> {
            if (!cached) return AppError::detect(kNothingCached);
            return FrameSize{cached->frame->width, cached->frame->height};
        });
}

void cache_frame(DetectState& state, SharedFrame frame, std::string fingerprint) {
    state.latest_frame.write([&](std::optional<CachedFrame>& cached) {
        cached = CachedFrame{std::move(fingerprint), std::move(frame)};
    });
}

void set_board_rect(DetectState& state, WindowHandle window, const BoardRect& rect) {
    state.board_rects.write([&](std::map<WindowHandle, BoardRectEntry>& rects) {
        rects[window] = BoardRectEntry{std::nullopt, rect, true};
    });
}

std::optional<BoardRectEntry> board_rect_entry(const DetectState& state, WindowHandle window) {
    return state.board_rects.read(
        [&](const std::map<WindowHandle, BoardRectEntry>& rects) -> std::optional<BoardRectEntry> {
            auto found = rects.find(window);
            if (found == rects.end()) return std::nullopt;
            return found->second;
        });
}

}  // namespace tv
