// What frame recognition reads of the service's answer, and which part of the frame it sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/detect/board_rect.h"
#include "app/shell/json_store.h"

namespace tv {

inline constexpr std::int64_t kCropMargin = 60;

struct RecognitionAnswer {
    bool detected = false;  // `boardDetected` is the boolean true
    BoardRect board;        // in the pixels of the image sent
    std::string fen;
    std::int64_t radius = 0;  // of the first piece
};

// Read leniently: anything missing or of another type is false, "" or 0; never fails.
RecognitionAnswer read_recognition_answer(const Json& answer);

// The part of the frame sent: the board grown by the margin and cut at the frame, or the whole
// frame at (0, 0) when no board is known or nothing of it is left.
struct RecognitionCrop {
    std::int64_t x0 = 0;
    std::int64_t y0 = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool whole = true;
    bool operator==(const RecognitionCrop&) const = default;
};

RecognitionCrop recognition_crop(const std::optional<BoardRectEntry>& entry, std::uint32_t width,
                                 std::uint32_t height);

}  // namespace tv
