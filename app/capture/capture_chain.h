// A window of the game client as a Frame: its resident session, else one of three one-time
// captures, else its session restarted; and the JPEG forms the commands hand out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/capture/frame.h"
#include "app/platform/windows.h"
#include "app/shell/app_error.h"

namespace tv {

// The capture methods the chain tries; tests replace them.
struct CaptureBackends {
    std::function<Result<Frame>(platform::WindowHandle)> session_frame;
    std::function<Result<Frame>(platform::WindowHandle)> print_window;
    std::function<Result<Frame>(platform::WindowHandle)> desktop_wgc;
    std::function<Result<Frame>(platform::WindowHandle)> desktop_dxgi;
    std::function<void(platform::WindowHandle)> ensure_session;
};

// The sessions and the one-time captures of this program.
const CaptureBackends& system_capture_backends();

// Five attempts, the first success wins: "窗口WGC: ", "窗口PrintWindow: ", "桌面裁剪WGC: ",
// "桌面裁剪DXGI: ", "恢复后窗口WGC: " (the session after ensure_window_session). All failing:
// the last one's message behind its label.
Result<Frame> capture_window_frame(platform::WindowHandle window,
                                   const CaptureBackends& backends = system_capture_backends());

// The session's own frame when it has one (restarting an ended session first), "窗口内容为空(黑屏/
// 最小化/遮挡)" when that looks empty; else capture_window_frame's.
Result<SharedFrame> latest_window_frame(platform::WindowHandle window);

Result<std::vector<std::uint8_t>> capture_window_jpeg(platform::WindowHandle window);
Result<std::string> capture_window_jpeg_base64(platform::WindowHandle window);
Result<std::pair<Frame, std::vector<std::uint8_t>>> capture_frame_with_jpeg(
    platform::WindowHandle window);

}  // namespace tv
