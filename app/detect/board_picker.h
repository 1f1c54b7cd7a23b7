// Finding the board before any is known: the service's candidate boards, each with a thumbnail
// of its area cut from the same capture, and the service's verdict whether a board is there.
#pragma once

#include <cstdint>

#include "app/capture/frame.h"
#include "app/shell/json_store.h"
#include "app/shell/router.h"

namespace tv {

inline constexpr std::uint32_t kThumbnailHeight = 600;

// The part of the frame a candidate's thumbnail shows: its area grown by a margin of a quarter
// of its two cell sizes (at least 1), shifted inwards at the right and bottom edges so that it
// keeps its size where the frame allows.
struct PickerCrop {
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool usable = false;  // the candidate and its crop have a size
    bool operator==(const PickerCrop&) const = default;
};

PickerCrop picker_crop(const Json& candidate, std::uint32_t width, std::uint32_t height);

// One element per element of `boards` (none when it is not an array): objects get `thumb`, a
// Base64 JPEG at most 600 high, or "" when none can be made (an encoder failure is a WARN line
// "选盘缩略图编码失败: " + its text); anything else is passed back as it is. Never fails.
Json board_picker_thumbnails(const Frame& frame, const Json& boards);

// Binds `detect_board_picker` and `detect_board_probe`: each captures the window itself, and
// holds the record only around its request to the service.
void register_board_picker_commands(Router& router);

}  // namespace tv
