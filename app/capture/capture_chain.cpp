#include "app/capture/capture_chain.h"

#include "app/capture/fallback_capture.h"
#include "app/capture/jpeg.h"
#include "app/capture/session.h"
#include "app/shell/base64.h"

namespace tv {

const CaptureBackends& system_capture_backends() {
    static const CaptureBackends backends{grab_session_frame, print_window_capture,
                                          desktop_crop_wgc_capture, desktop_crop_dxgi_capture,
                                          ensure_window_session};
    return backends;
}

Result<Frame> capture_window_frame(platform::WindowHandle window, const CaptureBackends& backends) {
    using Attempt = std::function<Result<Frame>(platform::WindowHandle)>;
    const std::pair<const char*, const Attempt*> attempts[] = {
        {"窗口WGC: ", &backends.session_frame},
        {"窗口PrintWindow: ", &backends.print_window},
        {"桌面裁剪WGC: ", &backends.desktop_wgc},
        {"桌面裁剪DXGI: ", &backends.desktop_dxgi},
    };
    for (const auto& [label, attempt] : attempts) {
        if (auto frame = (*attempt)(window)) return frame;
    }
    backends.ensure_session(window);
    auto frame = backends.session_frame(window);
    if (frame) return frame;
    return AppError::screenshot("恢复后窗口WGC: " + frame.error().text());
}

Result<SharedFrame> latest_window_frame(platform::WindowHandle window) {
    SharedFrame frame = session_latest_frame(window);
    if (!frame) {
        ensure_window_session(window);
        frame = session_latest_frame(window);
    }
    if (!frame) {
        auto captured = capture_window_frame(window);
        if (!captured) return std::move(captured).error();
        return SharedFrame(std::make_shared<const Frame>(std::move(*captured)));
    }
    if (frame_looks_empty(frame->pixels, frame->width, frame->height)) {
        return AppError::screenshot("窗口内容为空(黑屏/最小化/遮挡)");
    }
    return frame;
}

Result<std::vector<std::uint8_t>> capture_window_jpeg(platform::WindowHandle window) {
    auto frame = capture_window_frame(window);
    if (!frame) return std::move(frame).error();
    return encode_jpeg(frame->pixels, frame->width, frame->height);
}

Result<std::string> capture_window_jpeg_base64(platform::WindowHandle window) {
    auto jpeg = capture_window_jpeg(window);
    if (!jpeg) return std::move(jpeg).error();
    return base64_encode(
        std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
}

Result<std::pair<Frame, std::vector<std::uint8_t>>> capture_frame_with_jpeg(
    platform::WindowHandle window) {
    auto frame = capture_window_frame(window);
    if (!frame) return std::move(frame).error();
    auto jpeg = encode_jpeg(frame->pixels, frame->width, frame->height);
    if (!jpeg) return std::move(jpeg).error();
    return std::pair{std::move(*frame), std::move(*jpeg)};
}

}  // namespace tv
