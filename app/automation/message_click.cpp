#include "app/automation/message_click.h"

#include <algorithm>
#include <limits>
#include <string>
#include <thread>

#include "app/automation/target_window.h"
#include "app/platform/pointer_events.h"
#include "app/shell/lenient_json.h"

namespace tv {

namespace {

constexpr std::uint64_t kClickHoldMs = 50;

bool is_chrome_child(platform::WindowHandle window) {
    return platform::window_class(window).value_or("").starts_with("Chrome_");
}

const std::string kFailure = "消息失败（目标窗口可能以管理员运行，需本程序也提权）";

}  // namespace

const SleepFor& real_sleep() {
    static const SleepFor sleep = [](std::chrono::milliseconds span) {
        std::this_thread::sleep_for(span);
    };
    return sleep;
}

void sleep_ms(const SleepFor& sleep, std::uint64_t ms) {
    auto longest = std::uint64_t(std::chrono::milliseconds::max().count());
    sleep(std::chrono::milliseconds(std::int64_t(std::min(ms, longest))));
}

std::uint64_t saturating_product(std::uint64_t a, std::uint64_t b) {
    constexpr auto kMax = std::numeric_limits<std::uint64_t>::max();
    return b != 0 && a > kMax / b ? kMax : a * b;
}

std::int32_t option_coordinate(const Json& options, const char* key) {
    return std::int32_t(std::uint32_t(std::uint64_t(lenient_int64(options, key, 0))));
}

std::uint64_t option_speed_factor(const Json& options) {
    return std::clamp<std::uint64_t>(lenient_uint64(options, "speedFactor", 1), 1, 20);
}

std::uint64_t move_hold_ms(const Json& options) {
    std::uint64_t delay = lenient_uint64(options, "delay", 100);
    if (delay == 0) return kClickHoldMs;
    return std::max<std::uint64_t>(saturating_product(delay, option_speed_factor(options)) / 2, 20);
}

platform::WindowHandle click_receiver(platform::WindowHandle window, platform::Point screen) {
    platform::WindowHandle receiver = window;
    for (int level = 0; level < 4; ++level) {
        auto point = platform::root_to_window(receiver, screen);
        if (!point) break;
        platform::WindowHandle child = platform::child_at_point(receiver, *point);
        if (child == 0 || child == receiver || !is_chrome_child(child)) break;
        receiver = child;
    }
    return receiver;
}

Result<void> post_message_click(platform::WindowHandle window, std::int32_t x, std::int32_t y,
                                std::uint64_t hold_ms, const SleepFor& sleep) {
    if (!platform::window_exists(window)) return AppError::automation("目标窗口已关闭");
    auto screen = platform::window_to_root(window, {x, y});
    if (!screen) return AppError::automation("无法获取窗口位置");
    platform::WindowHandle receiver = click_receiver(window, *screen);
    platform::Point point =
        platform::root_to_window(receiver, *screen).value_or(platform::Point{x, y});
    using platform::PointerEvent;
    if (!platform::send_pointer_event(receiver, PointerEvent::Motion, point)) {
        return AppError::automation("投递鼠标移动" + kFailure);
    }
    if (!platform::send_pointer_event(receiver, PointerEvent::Press, point)) {
        return AppError::automation("投递鼠标按下" + kFailure);
    }
    sleep_ms(sleep, hold_ms);
    if (!platform::send_pointer_event(receiver, PointerEvent::Release, point)) {
        return AppError::automation("投递鼠标抬起" + kFailure);
    }
    return {};
}

void register_message_click_commands(Router& router, SleepFor sleep) {
    router.handle("automation_send_message_move",
                  [sleep](const CommandContext&, const Args& args) -> Result<Json> {
                      const Json& options = args.get<Json>("options");
                      auto window = resolve_target_window(options);
                      if (!window) return std::move(window).error();
                      std::uint64_t hold = move_hold_ms(options);
                      for (auto [x, y] : {std::pair{"fromX", "fromY"}, std::pair{"toX", "toY"}}) {
                          auto clicked =
                              post_message_click(*window, option_coordinate(options, x),
                                                 option_coordinate(options, y), hold, sleep);
                          if (!clicked) return std::move(clicked).error();
                      }
                      return Json{{"ok", true}};
                  });
    for (const char* name : {"automation_post_message", "automation_send_message"}) {
        router.handle(name, [sleep](const CommandContext&, const Args& args) -> Result<Json> {
            const Json& options = args.get<Json>("options");
            auto window = resolve_target_window(options);
            if (!window) return std::move(window).error();
            auto clicked = post_message_click(*window, option_coordinate(options, "x"),
                                              option_coordinate(options, "y"), kClickHoldMs, sleep);
            if (!clicked) return std::move(clicked).error();
            return Json{{"ok", true}};
        });
    }
}

}  // namespace tv
