// Following a board that moves in the game client's window: a recognised rectangle is taken
// over only when a second answer agrees with it, never after one odd answer, and small
// differences are not followed at all.
#pragma once

#include <optional>

#include "app/detect/board_rect.h"

namespace tv {

// A move of `left` or `top` by more than this is a jump; so is a change of a cell size by more
// than kCellJump. Width and height are not compared.
inline constexpr std::int64_t kPlaceJump = 12;
inline constexpr std::int64_t kCellJump = 4;
// A second answer within this of the pending rectangle confirms it.
inline constexpr std::int64_t kConfirmTolerance = 1;

struct TrackedBoard {
    BoardRectEntry entry;  // what the window keeps now
    BoardRect in_use;      // what this recognition reports
};

// The window's entry after the board was found at `found`.
TrackedBoard track_board(const std::optional<BoardRectEntry>& entry, const BoardRect& found);

}  // namespace tv
