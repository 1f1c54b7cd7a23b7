// The game client's window as the commands name it: by handle, or by title (a pattern with `*`
// and `?`) with an optional class. Every finder answers the window's top owner, so an owned
// dialog of the client stands for the client itself. Nothing is cached.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "app/platform/windows.h"
#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

using platform::WindowHandle;

// `hwnd` when it is a live window (a non-zero integer fitting 64 bits), else `title` with
// `className` when that is a non-empty string; BadRequest "缺少 hwnd 或 title 参数".
Result<WindowHandle> resolve_target_window(const Json& args);

// A title holding `*` is a pattern over the visible, titled windows, topmost first; any other
// title is looked up literally, hidden windows too. Automation
// "未找到「{}」窗口，请确认应用已打开".
Result<WindowHandle> find_target_window(std::string_view title);

// The visible, titled windows of exactly `class_name`: the first whose title matches the pattern,
// else the only one there is; Automation "未找到「{}」窗口，请确认应用已打开" (none) or
// "找到 {} 个「{}」窗口但标题都不匹配，请重新选择目标窗口" (several).
Result<WindowHandle> enum_top_windows(std::string_view pattern, std::string_view class_name);

// The top of the window's owner chain, 8 links up at most.
WindowHandle enum_owned_windows(WindowHandle window);

// Class "#32770" (ASCII case ignored), a dialog's style, or an owner.
bool window_is_dialog_like(WindowHandle window, std::string_view class_name);
// window_is_dialog_like with the window's own class; false for no window.
bool window_class_matches(WindowHandle window);

// The window's (title, class name), either empty when unreadable; Automation "无效的窗口句柄".
Result<std::pair<std::string, std::string>> validate_window_handle(WindowHandle window);

// The value of an `hwnd` member: a JSON integer that fits a signed 64-bit integer.
std::optional<WindowHandle> json_handle(const Json& value);

}  // namespace tv
