#include "app/automation/message_box.h"

#include <array>
#include <chrono>
#include <utility>

#include "app/automation/target_window.h"
#include "app/automation/utf8_text.h"
#include "app/platform/dialog_button.h"

namespace tv {

namespace {

constexpr std::array<std::pair<std::string_view, int>, 6> kButtons = {{
    {"ok", 1},
    {"cancel", 2},
    {"retry", 4},
    {"yes", 6},
    {"no", 7},
    {"close", 8},
}};

std::optional<std::string> text_member(const Json& options, const char* key) {
    auto found = options.find(key);
    if (found == options.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

MessageBoxRequest read_message_box_request(const Json& options) {
    MessageBoxRequest request;
    if (!options.is_object() || options.empty()) return request;
    auto parent = options.find("parentHwnd");
    auto handle = parent != options.end() ? json_handle(*parent) : std::nullopt;
    if (handle) {
        if (*handle != 0) request.owner = *handle;
    } else if (auto title = text_member(options, "parentTitle")) {
        if (auto found = find_target_window(*title)) request.owner = *found;
    }
    request.title = options.contains("messageBoxTitle") ? text_member(options, "messageBoxTitle")
                                                        : text_member(options, "title");
    return request;
}

Result<platform::WindowHandle> find_message_box(const MessageBoxRequest& request) {
    for (platform::WindowHandle window : platform::top_level_windows()) {
        if (platform::window_class(window) != "#32770") continue;
        if (request.owner && window != *request.owner &&
            platform::window_owner(window) != *request.owner) {
            continue;
        }
        if (request.title) {
            std::string title = platform::window_title(window).value_or("");
            if (title.find(*request.title) == std::string::npos) continue;
        }
        return window;
    }
    return AppError::automation("未找到MessageBox窗口");
}

Result<bool> click_message_box_button(platform::WindowHandle box, std::string_view name) {
    std::string lower = unicode_lower(name);
    int id = 0;
    for (const auto& [button, control] : kButtons) {
        if (button == lower) id = control;
    }
    if (id == 0) return AppError::automation("未知的MessageBox按钮: " + std::string(name));
    platform::WindowHandle button = platform::dialog_item(box, id);
    if (button == 0) return AppError::automation("未找到对话框按钮");
    if (!platform::click_dialog_button(button, std::chrono::milliseconds(3000))) {
        return AppError::automation("点击MessageBox按钮失败（目标窗口可能已无响应）");
    }
    return true;
}

}  // namespace tv
