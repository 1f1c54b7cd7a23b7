// What belongs to the main window of one run: its saved state, its float frame and the window
// itself while it exists. The desktop program builds one and hands it to the shell and the
// commands; tests build their own.
#pragma once

#include <atomic>
#include <memory>

#include "app/shell/float_mode.h"
#include "app/shell/window_pos.h"

namespace tv {

class MainWindowState {
  public:
    WindowPosStore store;
    FloatFrameState frame;

    // The desktop shell registers the window once built and clears it (null) when it is
    // destroyed. Commands look it up anew on every call.
    void register_window(std::shared_ptr<ShellWindow> window) { window_.store(std::move(window)); }
    std::shared_ptr<ShellWindow> window() const { return window_.load(); }

  private:
    std::atomic<std::shared_ptr<ShellWindow>> window_;
};

}  // namespace tv
