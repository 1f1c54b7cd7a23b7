// Clicks played into the game client with the real pointer: the client brought to the front,
// the pointer moved and button 1 pressed and released, the user's pointer put back after a move.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "app/automation/message_click.h"
#include "app/platform/windows.h"
#include "app/shell/app_error.h"
#include "app/shell/router.h"

namespace tv {

// The pointer the clicks drive; tests put in one that fails on cue.
struct MouseInput {
    std::function<std::optional<platform::Point>()> position;
    std::function<bool(platform::Point)> warp;
    std::function<bool(bool down)> button;
};
MouseInput real_mouse();

// Activates the window unless it or a child of it holds the focus; failures are ignored.
void bring_window_to_front(platform::WindowHandle window);
// Automation "无法获取窗口位置" when the window cannot be placed.
Result<platform::Point> client_point_to_screen(platform::WindowHandle window, std::int32_t x,
                                               std::int32_t y);

// Pointer to the point, wait 100 × speed, button down, wait 60 × speed, button up.
Result<void> send_input_click(const MouseInput& mouse, platform::Point point, std::uint64_t speed,
                              const SleepFor& sleep);
// Two clicks delay × speed apart, then the pointer back where it was.
Result<void> send_input_move(const MouseInput& mouse, platform::Point from, platform::Point to,
                             std::uint64_t delay, std::uint64_t speed, const SleepFor& sleep);

// automation_move_mouse_move, automation_move_mouse_click.
void register_mouse_input_commands(Router& router, MouseInput mouse = real_mouse(),
                                   SleepFor sleep = real_sleep());

}  // namespace tv
