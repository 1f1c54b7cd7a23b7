// A running capture of one window on a thread of its own: the window's composite pixmap, read
// once at the start and then after each change, at most every 100 ms.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/platform/pixel_image.h"
#include "app/platform/windows.h"

namespace tv::platform {

class WindowCapture {
  public:
    // Called on the capture thread with the pixels of window_frame_rect (valid during the call).
    using FrameSink = std::function<void(const PixelImage&)>;

    // Starts the thread and waits until it captures; nullptr with `error` set when it cannot
    // (no window, no server, an extension missing).
    static std::unique_ptr<WindowCapture> start(WindowHandle window, FrameSink sink,
                                                std::string& error);
    ~WindowCapture();  // stop()
    WindowCapture(const WindowCapture&) = delete;
    WindowCapture& operator=(const WindowCapture&) = delete;

    // True once the thread has ended by itself (the window was destroyed) or was stopped.
    bool ended() const { return ended_->load(); }
    // Sets the halt flag, wakes the thread and joins it.
    void stop();

  private:
    WindowCapture() = default;
    std::shared_ptr<std::atomic<bool>> halt_ = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ended_ = std::make_shared<std::atomic<bool>>(false);
    int wake_fd_ = -1;
    std::thread thread_;
};

}  // namespace tv::platform
