// Resident captures: one running capture per window, started and ended by the interface, whose
// latest frame the capture chain reads. Not counted: one acquire starts it, one release ends it.
#pragma once

#include "app/capture/frame.h"
#include "app/platform/pixel_image.h"
#include "app/platform/windows.h"
#include "app/shell/app_error.h"

namespace tv {

using platform::WindowHandle;

// Starts a capture of the window unless a live one runs; a failed start is logged at ERROR
// "WGC 常驻会话启动失败，截图将走一次性捕获兜底: " + the reason, nothing else.
void acquire_wgc_session(WindowHandle window);
// Takes the window's session out at once; its capture stops in the background.
void release_wgc_session(WindowHandle window);
// Restarts a session whose capture has ended; makes none for a window that never had one.
void ensure_window_session(WindowHandle window);
// The live session's latest frame, waiting up to 300 ms for a first one; nothing for no session
// or one whose capture has ended (its last frame is no new capture).
SharedFrame session_latest_frame(WindowHandle window);
// A copy of session_latest_frame; Screenshot "窗口已最小化，无法截图", "WGC 会话无可用帧",
// "窗口内容为空(黑屏/最小化/遮挡)".
Result<Frame> grab_session_frame(WindowHandle window);

}  // namespace tv
