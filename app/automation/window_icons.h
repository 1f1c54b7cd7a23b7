// The icons of the programs behind windows, as Base64 PNG texts for the window list.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/platform/windows.h"
#include "app/shell/app_error.h"
#include "app/shell/json_store.h"

namespace tv {

// One member per distinct handle (its decimal text): the icon's Base64 PNG, "" on any failure.
Json collect_window_icons(std::span<const platform::WindowHandle> windows);

// The window's icon as Base64 PNG, "" when it has none; Automation "目标窗口已关闭",
// "获取窗口进程失败", "打开进程失败: " + the system's text, "获取进程路径失败".
Result<std::string> window_icon_base64(platform::WindowHandle window);

// An icon that carries alpha keeps it; one without takes it from its mask (transparent where
// the mask says so, opaque elsewhere), or is opaque without a mask.
void apply_icon_mask(std::vector<std::uint8_t>& rgba, const std::vector<bool>& transparent);

}  // namespace tv
