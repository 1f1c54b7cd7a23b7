#include "app/detect/recognition_answer.h"

#include <algorithm>

#include "app/detect/saturating.h"
#include "app/shell/lenient_json.h"

namespace tv {

RecognitionAnswer read_recognition_answer(const Json& answer) {
    RecognitionAnswer read;
    if (!answer.is_object()) return read;
    auto detected = answer.find("boardDetected");
    read.detected = detected != answer.end() && detected->is_boolean() && detected->get<bool>();
    read.board = {lenient_int64(answer, "left", 0),  lenient_int64(answer, "top", 0),
                  lenient_int64(answer, "width", 0), lenient_int64(answer, "height", 0),
                  lenient_int64(answer, "cellW", 0), lenient_int64(answer, "cellH", 0)};
    auto fen = answer.find("fen");
    if (fen != answer.end() && fen->is_string()) read.fen = fen->get<std::string>();
    auto pieces = answer.find("pieces");
    if (pieces != answer.end() && pieces->is_array() && !pieces->empty()) {
        read.radius = lenient_int64(pieces->front(), "radius", 0);
    }
    return read;
}

RecognitionCrop recognition_crop(const std::optional<BoardRectEntry>& entry, std::uint32_t width,
                                 std::uint32_t height) {
    RecognitionCrop whole{0, 0, width, height, true};
    if (!entry) return whole;
    const BoardRect& rect = entry->rect;
    std::int64_t x0 = std::clamp<std::int64_t>(sat_sub(rect.left, kCropMargin), 0, width);
    std::int64_t y0 = std::clamp<std::int64_t>(sat_sub(rect.top, kCropMargin), 0, height);
    std::int64_t cw = std::min(sat_add(rect.width, 2 * kCropMargin), width - x0);
    std::int64_t ch = std::min(sat_add(rect.height, 2 * kCropMargin), height - y0);
    if (cw <= 0 || ch <= 0) return whole;
    return {x0, y0, std::uint32_t(cw), std::uint32_t(ch), false};
}

}  // namespace tv
