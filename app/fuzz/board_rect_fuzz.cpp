// A board rectangle and cell list from a page: read as `detect_set_board_rect` and
// `detect_cell_features` read them, then the feature text and the cell blocks of a small frame
// under that rectangle, whatever its numbers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/detect/cell_features.h"
#include "app/detect/frame_commands.h"
#include "app/shell/lenient_json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::uint8_t> pixels = [] {
        std::vector<std::uint8_t> bytes(37 * 23 * 4);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 131 + 7);
        return bytes;
    }();
    tv::Json params = tv::Json::parse(data, data + size, nullptr, false);
    if (params.is_discarded()) return 0;
    auto rect = tv::read_board_rect(params);
    if (!rect) return 0;
    // The rectangle as stored, and with the cell sizes of `rect` taken as they come.
    for (tv::BoardRect board :
         {*rect, tv::BoardRect{rect->left, rect->top, rect->width, rect->height,
                               tv::lenient_int64(params["rect"], "cellW", 0),
                               tv::lenient_int64(params["rect"], "cellH", 0)}}) {
        auto text = tv::cell_feature_hashes(pixels, 37, 23, board);
        if (text && text->size() != tv::kBoardFeatureLength) __builtin_trap();
        if (board.cellW > 0 && board.cellH > 0) {
            auto cells = tv::read_cell_indices(params.value("cells", tv::Json()));
            if (cells.size() > 64) cells.resize(64);
            auto blocks = tv::cell_detail_blocks(pixels, 37, 23, board, cells);
            if (blocks.size() != 2 + cells.size() * 1536) __builtin_trap();
        }
    }
    return 0;
}
