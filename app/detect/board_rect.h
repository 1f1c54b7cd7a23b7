// Where the board's grid lies in a frame, and what is kept of it per window.
#pragma once

#include <cstdint>
#include <optional>

namespace tv {

// Frame pixels. Grid point (column i, row j) of the 9 × 10 points lies at
// (left + i·cellW, top + j·cellH); its cell index is 9·j + i.
struct BoardRect {
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t width = 0;   // from the first to the last grid column
    std::int64_t height = 0;  // from the first to the last grid row
    std::int64_t cellW = 0;
    std::int64_t cellH = 0;
    bool operator==(const BoardRect&) const = default;
};

struct BoardRectEntry {
    std::optional<BoardRect> pending;  // a recognised jump waiting for a second, agreeing answer
    BoardRect rect;                    // the rectangle in use
    bool manual = false;               // set by the user: kept when recognition finds no board
    bool operator==(const BoardRectEntry&) const = default;
};

}  // namespace tv
