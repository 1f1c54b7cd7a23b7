// The windows the user can pick the game client from: the visible, titled top-level application
// windows of other programs, topmost first.
#pragma once

#include <vector>

#include "app/platform/windows.h"
#include "app/shell/json_store.h"

namespace tv {

// One object per listed window: className, hwnd, minimized, rect {bottom, left, right, top},
// title. Left out, in this order of tests: hidden windows, this program's own, dialog-like
// ones, topmost, tool and no-activate windows, and untitled ones.
std::vector<Json> collect_visible_windows();

// collect_visible_windows as one array; never fails.
Json list_top_windows();

// A rectangle as the interface reads it.
Json rect_json(const platform::Rect& rect);

}  // namespace tv
