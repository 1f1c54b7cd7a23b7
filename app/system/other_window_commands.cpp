#include "app/system/other_window_commands.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/automation/target_window.h"
#include "app/automation/wildcard.h"
#include "app/automation/window_icons.h"
#include "app/automation/window_list.h"

namespace tv {

namespace {

std::string non_empty_text(const Json& options, const char* key) {
    auto found = options.find(key);
    if (found == options.end() || !found->is_string()) return "";
    return found->get<std::string>();
}

Json validated_window(WindowHandle window, const std::pair<std::string, std::string>& names) {
    return {{"className", names.second},
            {"hwnd", window},
            {"minimized", platform::window_exists(window) && platform::window_iconic(window)},
            {"title", names.first}};
}

Result<Json> validate_window(const Json& given) {
    const Json options = given.is_object() ? given : Json::object();
    // Only a handle above 0 counts.
    WindowHandle handle = 0;
    if (auto hwnd = options.find("hwnd"); hwnd != options.end()) {
        handle = std::max<WindowHandle>(0, json_handle(*hwnd).value_or(0));
    }
    std::string pattern = non_empty_text(options, "title");
    std::string class_name = non_empty_text(options, "className");
    if (handle != 0) {
        WindowHandle owner = enum_owned_windows(handle);
        if (auto names = validate_window_handle(owner)) {
            bool fits = (class_name.empty() || names->second == class_name) &&
                        (pattern.empty() || wildcard_match(names->first, pattern));
            if (owner != handle || fits) return validated_window(owner, *names);
        }
    }
    if (pattern.empty()) return AppError::bad_request("窗口不存在，请重新选择");
    // A pattern without a class finds its window by title alone, as the commands do.
    auto found =
        class_name.empty() ? find_target_window(pattern) : enum_top_windows(pattern, class_name);
    if (!found) return std::move(found).error();
    auto names = validate_window_handle(*found);
    if (!names) return std::move(names).error();
    return validated_window(*found, *names);
}

// The process runs with effective user id 0; a process whose status cannot be read does not.
bool process_is_root(std::int64_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        long real = -1, effective = -1;
        return fields >> real >> effective && effective == 0;
    }
    return false;
}

Json foreground_window_info() {
    WindowHandle foreground = platform::foreground_window();
    WindowHandle window = foreground ? enum_owned_windows(foreground) : 0;
    bool is_dialog = window != 0 && window == foreground && window_class_matches(window);
    auto pid = window ? platform::window_process(window) : std::nullopt;
    return {
        {"className", window ? platform::window_class(window).value_or("") : ""},
        {"hwnd", window},
        {"isDialog", is_dialog},
        {"isSelf", pid && *pid == getpid()},
        {"rect", rect_json(window ? platform::window_outer_rect(window).value_or(platform::Rect{})
                                  : platform::Rect{})},
        {"title", window ? platform::window_title(window).value_or("") : ""}};
}

}  // namespace

void register_other_window_commands(Router& router) {
    router.handle("os_validate_window", [](const CommandContext&, const Args& args) {
        return validate_window(args.get<Json>("options"));
    });
    router.handle("os_window_exists", [](const CommandContext&, const Args& args) -> Result<Json> {
        return platform::window_exists(args.get<std::int64_t>("hwnd"));
    });
    router.handle("os_is_window_elevated",
                  [](const CommandContext&, const Args& args) -> Result<Json> {
                      auto pid = platform::window_process(args.get<std::int64_t>("hwnd"));
                      return pid && process_is_root(*pid);
                  });
    router.handle("os_get_window_at_mouse", [](const CommandContext&, const Args&) -> Result<Json> {
        return foreground_window_info();
    });
    for (const char* name : {"os_get_windows", "os_get_alt_tab_windows"}) {
        router.handle(name, [](const CommandContext&, const Args&) -> Result<Json> {
            return list_top_windows();
        });
    }
    router.handle(
        "os_get_window_icons", [](const CommandContext& context, const Args& args) -> Result<Json> {
            auto handles = args.get<std::vector<std::int64_t>>("hwnds");
            auto icons =
                context.runtime.run_blocking([&handles] { return collect_window_icons(handles); });
            if (!icons) return AppError::io("获取窗口图标任务失败: " + icons.error().text());
            return std::move(*icons);
        });
}

}  // namespace tv
