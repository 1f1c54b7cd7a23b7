// Clicks played into the game client by pointer events sent to its window: the user's pointer
// and the foreground stay as they are, and an embedded browser view gets them in its own
// windows ("Chrome_" children).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "app/platform/windows.h"
#include "app/shell/app_error.h"
#include "app/shell/json_store.h"
#include "app/shell/router.h"

namespace tv {

// How the clicks wait; tests count the waits instead.
using SleepFor = std::function<void(std::chrono::milliseconds)>;
const SleepFor& real_sleep();
// Sleeps `ms`, a span longer than the clock holds as its longest one.
void sleep_ms(const SleepFor& sleep, std::uint64_t ms);
// a × b, the largest value where it would wrap.
std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b);

// The option's integer, its low 32 bits as a signed coordinate; 0 when it is no integer.
std::int32_t option_coordinate(const Json& options, const char* key);
// `speedFactor`: 1 by default, 0 as 1, above 20 as 20.
std::uint64_t option_speed_factor(const Json& options);

// The hold of a move's clicks: 50 for `delay` 0, else half of `delay` × `speedFactor`
// (saturating; the factor 0 as 1, above 20 as 20), at least 20.
std::uint64_t move_hold_ms(const Json& options);

// The window that gets a click at client point (x, y): the target, or the deepest "Chrome_"
// child under the point, four levels down at most.
platform::WindowHandle click_receiver(platform::WindowHandle window, platform::Point screen);

// Motion, press, hold, release at the client point; Automation "目标窗口已关闭",
// "无法获取窗口位置", "投递鼠标移动消息失败（目标窗口可能以管理员运行，需本程序也提权）" and its
// "按下" and "抬起" twins.
Result<void> post_message_click(platform::WindowHandle window, std::int32_t x, std::int32_t y,
                                std::uint64_t hold_ms, const SleepFor& sleep = real_sleep());

// automation_send_message_move, automation_post_message, automation_send_message.
void register_message_click_commands(Router& router, SleepFor sleep = real_sleep());

}  // namespace tv
