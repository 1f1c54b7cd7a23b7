#include "app/automation/mouse_input.h"

#include <algorithm>
#include <vector>

#include "app/automation/target_window.h"
#include "app/platform/pointer_input.h"
#include "app/shell/lenient_json.h"

namespace tv {

namespace {

using platform::Point;
using platform::WindowHandle;

const char* const kWarpFailed = "移动鼠标失败，请先松开鼠标";
const char* const kInjectFailed = "注入鼠标事件失败（可能有其他程序抢占输入）";

bool is_descendant(WindowHandle window, WindowHandle of, int depth = 0) {
    if (depth > 16) return false;
    for (WindowHandle child : platform::child_windows(of)) {
        if (child == window || is_descendant(window, child, depth + 1)) return true;
    }
    return false;
}

bool contains(const platform::Rect& rect, Point point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

// A point of the client area that another top-level window shows over the target would click
// that program instead; points outside the client area are clicked as asked.
bool covered(WindowHandle window, Point point) {
    auto client = platform::window_client_rect(window);
    if (!client || !contains(*client, point)) return false;
    for (WindowHandle top : platform::top_level_windows()) {
        if (top == window) return false;
        if (!platform::window_visible(top) || platform::window_iconic(top)) continue;
        auto outer = platform::window_outer_rect(top);
        if (outer && contains(*outer, point)) return true;
    }
    return false;
}

bool use_screen_coords(const Json& options) {
    if (!options.is_object()) return false;
    auto it = options.find("useAbsoluteScreenCoords");
    return it != options.end() && it->is_boolean() && it->get<bool>();
}

// The target brought to the front and the client points in screen coordinates.
Result<std::vector<Point>> screen_points(
    const Json& options, std::initializer_list<std::pair<const char*, const char*>> keys) {
    std::vector<Point> points;
    if (use_screen_coords(options)) {
        for (auto [x, y] : keys) {
            points.push_back({option_coordinate(options, x), option_coordinate(options, y)});
        }
        return points;
    }
    auto window = resolve_target_window(options);
    if (!window) return std::move(window).error();
    bring_window_to_front(*window);
    for (auto [x, y] : keys) {
        auto point = client_point_to_screen(*window, option_coordinate(options, x),
                                            option_coordinate(options, y));
        if (!point) return std::move(point).error();
        points.push_back(*point);
    }
    for (Point point : points) {
        if (covered(*window, point)) return AppError::automation("目标窗口被其他窗口遮挡，未点击");
    }
    return points;
}

}  // namespace

MouseInput real_mouse() {
    return {platform::cursor_position, platform::warp_cursor, platform::fake_left_button};
}

void bring_window_to_front(WindowHandle window) {
    WindowHandle front = platform::foreground_window();
    if (front != 0 && (front == window || is_descendant(front, window))) return;
    platform::activate_window(window);
}

Result<Point> client_point_to_screen(WindowHandle window, std::int32_t x, std::int32_t y) {
    auto point = platform::window_to_root(window, {x, y});
    if (!point) return AppError::automation("无法获取窗口位置");
    return *point;
}

Result<void> send_input_click(const MouseInput& mouse, Point point, std::uint64_t speed,
                              const SleepFor& sleep) {
    if (!mouse.warp(point)) return AppError::automation(kWarpFailed);
    sleep_ms(sleep, saturating_product(100, speed));
    if (!mouse.button(true)) return AppError::automation(kInjectFailed);
    sleep_ms(sleep, saturating_product(60, speed));
    if (!mouse.button(false)) return AppError::automation(kInjectFailed);
    return {};
}

Result<void> send_input_move(const MouseInput& mouse, Point from, Point to, std::uint64_t delay,
                             std::uint64_t speed, const SleepFor& sleep) {
    auto user = mouse.position();
    if (!user) return AppError::automation("无法获取鼠标位置");
    if (auto clicked = send_input_click(mouse, from, speed, sleep); !clicked) return clicked;
    if (delay != 0) sleep_ms(sleep, saturating_product(delay, speed));
    if (auto clicked = send_input_click(mouse, to, speed, sleep); !clicked) return clicked;
    if (!mouse.warp(*user)) return AppError::automation(kWarpFailed);
    return {};
}

void register_mouse_input_commands(Router& router, MouseInput mouse, SleepFor sleep) {
    router.handle("automation_move_mouse_move",
                  [mouse, sleep](const CommandContext&, const Args& args) -> Result<Json> {
                      const Json& options = args.get<Json>("options");
                      auto points = screen_points(options, {{"fromX", "fromY"}, {"toX", "toY"}});
                      if (!points) return std::move(points).error();
                      auto moved = send_input_move(mouse, (*points)[0], (*points)[1],
                                                   lenient_uint64(options, "delay", 100),
                                                   option_speed_factor(options), sleep);
                      if (!moved) return std::move(moved).error();
                      return Json{{"ok", true}};
                  });
    router.handle("automation_move_mouse_click",
                  [mouse, sleep](const CommandContext&, const Args& args) -> Result<Json> {
                      const Json& options = args.get<Json>("options");
                      auto points = screen_points(options, {{"x", "y"}});
                      if (!points) return std::move(points).error();
                      auto clicked = send_input_click(mouse, (*points)[0],
                                                      option_speed_factor(options), sleep);
                      if (!clicked) return std::move(clicked).error();
                      return Json{{"ok", true}};
                  });
}

}  // namespace tv
