#include "app/automation/target_window.h"

#include <cstdint>

#include "app/automation/wildcard.h"
#include "app/shell/lenient_json.h"

namespace tv {

namespace {

constexpr std::string_view kMissingTarget = "缺少 hwnd 或 title 参数";

AppError not_found(std::string_view title) {
    return AppError::automation("未找到「" + std::string(title) + "」窗口，请确认应用已打开");
}

std::string title_of(WindowHandle window) {
    return platform::window_title(window).value_or("");
}

std::string class_of(WindowHandle window) {
    return platform::window_class(window).value_or("");
}

bool ascii_iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<WindowHandle> json_handle(const Json& value) {
    return json_int64(value);
}

Result<WindowHandle> resolve_target_window(const Json& args) {
    if (!args.is_object() || args.empty())
        return AppError::bad_request(std::string(kMissingTarget));
    if (auto hwnd = args.find("hwnd"); hwnd != args.end()) {
        auto handle = json_handle(*hwnd);
        if (handle && *handle != 0 && platform::window_exists(*handle)) {
            return enum_owned_windows(*handle);
        }
    }
    auto title = args.find("title");
    if (title == args.end() || !title->is_string()) {
        return AppError::bad_request(std::string(kMissingTarget));
    }
    auto class_name = args.find("className");
    if (class_name != args.end() && class_name->is_string() &&
        !class_name->get_ref<const std::string&>().empty()) {
        return enum_top_windows(title->get_ref<const std::string&>(),
                                class_name->get_ref<const std::string&>());
    }
    return find_target_window(title->get_ref<const std::string&>());
}

Result<WindowHandle> find_target_window(std::string_view title) {
    bool pattern = title.find('*') != std::string_view::npos;
    for (WindowHandle window : platform::top_level_windows()) {
        if (pattern) {
            if (!platform::window_visible(window)) continue;
            std::string text = title_of(window);
            if (!text.empty() && wildcard_match(text, title)) return enum_owned_windows(window);
        } else if (platform::window_title(window) == title) {
            return enum_owned_windows(window);
        }
    }
    return not_found(title);
}

Result<WindowHandle> enum_top_windows(std::string_view pattern, std::string_view class_name) {
    std::uint32_t candidates = 0;
    WindowHandle first = 0;
    for (WindowHandle window : platform::top_level_windows()) {
        if (!platform::window_visible(window) || class_of(window) != class_name) continue;
        std::string text = title_of(window);
        if (text.empty()) continue;
        if (!pattern.empty() && wildcard_match(text, pattern)) return enum_owned_windows(window);
        if (candidates++ == 0) first = window;
    }
    if (candidates == 1) return enum_owned_windows(first);
    if (candidates == 0) return not_found(pattern);
    return AppError::automation("找到 " + std::to_string(candidates) + " 个「" +
                                std::string(class_name) +
                                "」窗口但标题都不匹配，请重新选择目标窗口");
}

WindowHandle enum_owned_windows(WindowHandle window) {
    WindowHandle current = window;
    for (int link = 0; link < 8; ++link) {
        WindowHandle owner = platform::window_owner(current);
        if (owner == 0 || owner == current) break;
        current = owner;
    }
    return current;
}

bool window_is_dialog_like(WindowHandle window, std::string_view class_name) {
    if (ascii_iequals(class_name, "#32770")) return true;
    auto styles = platform::window_styles(window);
    if (styles && styles->dialog) return true;
    return platform::window_owner(window) != 0;
}

bool window_class_matches(WindowHandle window) {
    if (!platform::window_exists(window)) return false;
    return window_is_dialog_like(window, class_of(window));
}

Result<std::pair<std::string, std::string>> validate_window_handle(WindowHandle window) {
    if (!platform::window_exists(window)) return AppError::automation("无效的窗口句柄");
    return std::pair{title_of(window), class_of(window)};
}

}  // namespace tv
