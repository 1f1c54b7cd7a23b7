#include "app/automation/window_list.h"

#include <unistd.h>

#include "app/automation/target_window.h"

namespace tv {

Json rect_json(const platform::Rect& rect) {
    return {{"left", rect.left}, {"top", rect.top}, {"right", rect.right}, {"bottom", rect.bottom}};
}

std::vector<Json> collect_visible_windows() {
    std::vector<Json> records;
    const std::int64_t self = getpid();
    for (WindowHandle window : platform::top_level_windows()) {
        if (!platform::window_visible(window)) continue;
        if (platform::window_process(window) == self) continue;
        std::string class_name = platform::window_class(window).value_or("");
        if (window_is_dialog_like(window, class_name)) continue;
        auto styles = platform::window_styles(window).value_or(platform::WindowStyles{});
        if (styles.topmost || styles.tool || styles.no_activate) continue;
        std::string title = platform::window_title(window).value_or("");
        if (title.empty()) continue;
        records.push_back(
            {{"className", platform::window_class(window).value_or("")},
             {"hwnd", window},
             {"minimized", platform::window_iconic(window)},
             {"rect", rect_json(platform::window_outer_rect(window).value_or(platform::Rect{}))},
             {"title", std::move(title)}});
    }
    return records;
}

Json list_top_windows() {
    Json list = Json::array();
    for (Json& record : collect_visible_windows()) list.push_back(std::move(record));
    return list;
}

}  // namespace tv
