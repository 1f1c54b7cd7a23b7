// Float mode of the main window: the state the interface reads and records and the values the
// float-window frame follows while the user drags an edge.
#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/shell/app_error.h"
#include "app/shell/window_pos.h"

namespace tv {

// Written by command handlers and read by the frame on the window's thread.
struct FloatFrameState {
    std::atomic<bool> float_mode{false};
    std::atomic<bool> aspect_lock{false};  // floating with the board shown
    std::atomic<double> chrome_height{0};  // logical pixels outside the board
    // Called on the changing thread after each change; set once, before any command runs.
    std::function<void()> on_change;
};

// Records the mode and the board's visibility in the document (none becomes an object). Entering
// float mode from the normal layout also keeps `normal_size` as "prevW" and "prevH".
void record_float_mode(nlohmann::json& doc, bool float_mode, bool board_visible,
                       std::optional<LogicalSize> normal_size);

// Switches the saved state and the frame into or out of float mode and schedules a save. The
// window's size is left to the interface. `window` may be null.
void set_float_mode(WindowPosStore& store, FloatFrameState& frame, ShellWindow* window,
                    bool float_mode, bool board_visible, double chrome_height);

// {"floatMode", "floatBoardVisible", "prevWidth", "prevHeight"} as the interface reads them.
nlohmann::json window_state_json(const nlohmann::json& doc);

// The saved float width in logical pixels, clamped to the float limits; none without a saved
// width or a usable scale factor.
std::optional<double> float_width(const nlohmann::json& doc, std::optional<double> scale);

}  // namespace tv
