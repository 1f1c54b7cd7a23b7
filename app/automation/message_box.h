// The game client's message boxes (windows of class "#32770"): finding one, by its owner and
// a part of its title, and pressing one of its standard buttons without the pointer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/platform/windows.h"
#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

struct MessageBoxRequest {
    std::optional<platform::WindowHandle> owner;  // the owner filter, when on
    std::optional<std::string> title;             // the title filter, when there is one
};

// `parentHwnd` (an integer: 0 turns the filter off), else `parentTitle` through
// find_target_window (no window: no filter); `messageBoxTitle`, else `title`, when a string.
MessageBoxRequest read_message_box_request(const Json& options);

// The first box topmost first, hidden ones included, that the owner has (the box itself or the
// window it is transient for) and whose title holds the filter; Automation "未找到MessageBox窗口".
Result<platform::WindowHandle> find_message_box(const MessageBoxRequest& request);

// ok, cancel, retry, yes, no or close in any case: Automation "未知的MessageBox按钮: {}" (the
// name as passed), "未找到对话框按钮", "点击MessageBox按钮失败（目标窗口可能已无响应）" (no answer
// within 3000 ms).
Result<bool> click_message_box_button(platform::WindowHandle box, std::string_view name);

}  // namespace tv
