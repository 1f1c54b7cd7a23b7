#include "app/capture/session.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "app/capture/image_frame.h"
#include "app/platform/window_capture.h"
#include "app/shell/log.h"

namespace tv {

namespace {

struct FrameSlot {
    std::mutex mutex;
    SharedFrame frame;
};

struct ResidentSession {
    std::shared_ptr<FrameSlot> latest;
    std::shared_ptr<std::atomic<bool>> has_frame;
    std::unique_ptr<platform::WindowCapture> capture;
    bool live() const { return capture && !capture->ended(); }
};

struct SessionTable {
    std::mutex mutex;
    std::unordered_map<WindowHandle, ResidentSession> sessions;
};

SessionTable& table() {
    static SessionTable* instance = new SessionTable();  // kept until the process ends
    return *instance;
}

// Each arriving frame replaces the slot's; readers keep the one they took.
void on_capture_frame(const std::shared_ptr<FrameSlot>& latest,
                      const std::shared_ptr<std::atomic<bool>>& has_frame,
                      const platform::PixelImage& pixels) {
    auto frame = std::make_shared<const Frame>(frame_from_image(pixels));
    if (frame->width == 0) return;
    {
        std::lock_guard lock(latest->mutex);
        latest->frame = std::move(frame);
    }
    has_frame->store(true);
}

void stop_capture_in_background(std::unique_ptr<platform::WindowCapture> capture) {
    if (!capture) return;
    std::thread([capture = std::move(capture)]() mutable { capture->stop(); }).detach();
}

}  // namespace

void acquire_wgc_session(WindowHandle window) {
    SessionTable& t = table();
    std::lock_guard lock(t.mutex);
    if (auto found = t.sessions.find(window); found != t.sessions.end()) {
        if (found->second.live()) return;
        stop_capture_in_background(std::move(found->second.capture));
        t.sessions.erase(found);
    }
    ResidentSession session{std::make_shared<FrameSlot>(),
                            std::make_shared<std::atomic<bool>>(false), nullptr};
    std::string error;
    session.capture = platform::WindowCapture::start(
        window,
        [latest = session.latest, has_frame = session.has_frame](
            const platform::PixelImage& pixels) { on_capture_frame(latest, has_frame, pixels); },
        error);
    if (!session.capture) {
        log_error("WGC 常驻会话启动失败，截图将走一次性捕获兜底: " + error);
        return;
    }
    t.sessions.emplace(window, std::move(session));
}

void release_wgc_session(WindowHandle window) {
    std::unique_ptr<platform::WindowCapture> capture;
    {
        SessionTable& t = table();
        std::lock_guard lock(t.mutex);
        auto found = t.sessions.find(window);
        if (found == t.sessions.end()) return;
        capture = std::move(found->second.capture);
        t.sessions.erase(found);
    }
    stop_capture_in_background(std::move(capture));
}

void ensure_window_session(WindowHandle window) {
    {
        SessionTable& t = table();
        std::lock_guard lock(t.mutex);
        auto found = t.sessions.find(window);
        if (found == t.sessions.end() || found->second.live()) return;
    }
    release_wgc_session(window);
    acquire_wgc_session(window);
}

SharedFrame session_latest_frame(WindowHandle window) {
    std::shared_ptr<FrameSlot> latest;
    std::shared_ptr<std::atomic<bool>> has_frame;
    {
        SessionTable& t = table();
        std::lock_guard lock(t.mutex);
        auto found = t.sessions.find(window);
        if (found == t.sessions.end() || !found->second.live()) return nullptr;
        latest = found->second.latest;
        has_frame = found->second.has_frame;
    }
    auto begin = std::chrono::steady_clock::now();
    while (!has_frame->load()) {
        if (std::chrono::steady_clock::now() - begin > std::chrono::milliseconds(300)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::lock_guard lock(latest->mutex);
    return latest->frame;
}

Result<Frame> grab_session_frame(WindowHandle window) {
    if (platform::window_iconic(window)) return AppError::screenshot("窗口已最小化，无法截图");
    SharedFrame frame = session_latest_frame(window);
    if (!frame) return AppError::screenshot("WGC 会话无可用帧");
    if (frame_looks_empty(frame->pixels, frame->width, frame->height)) {
        return AppError::screenshot("窗口内容为空(黑屏/最小化/遮挡)");
    }
    return Frame(*frame);
}

}  // namespace tv
