// An answer of the recognition service: read as frame recognition reads it, the board followed
// from a known entry, the crop of the next request, and the board picker's thumbnails of a small
// frame for its `boards`, whatever the numbers.
#include <cstddef>
#include <cstdint>

#include "app/detect/board_picker.h"
#include "app/detect/board_tracking.h"
#include "app/detect/recognition_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const tv::Frame frame = [] {
        tv::Frame f{61, 47, std::vector<std::uint8_t>(61 * 47 * 4)};
        for (std::size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = std::uint8_t(i * 37 + 11);
        return f;
    }();
    tv::Json answer = tv::Json::parse(data, data + size, nullptr, false);
    if (answer.is_discarded()) return 0;
    tv::RecognitionAnswer read = tv::read_recognition_answer(answer);
    tv::BoardRectEntry known{tv::BoardRect{10, 10, 40, 45, 5, 5}, {20, 20, 40, 45, 5, 5}, true};
    for (const auto& entry : {std::optional<tv::BoardRectEntry>(), std::optional(known)}) {
        tv::TrackedBoard tracked = tv::track_board(entry, read.board);
        tv::RecognitionCrop crop = tv::recognition_crop(tracked.entry, frame.width, frame.height);
        if (!crop.whole &&
            (crop.x0 + crop.width > frame.width || crop.y0 + crop.height > frame.height))
            __builtin_trap();
    }
    if (answer.is_object() && answer.contains("boards") && answer["boards"].is_array() &&
        answer["boards"].size() <= 4) {
        tv::Json thumbs = tv::board_picker_thumbnails(frame, answer["boards"]);
        if (thumbs.size() != answer["boards"].size()) __builtin_trap();
    }
    return 0;
}
