// The board area of a frame as data: the board feature text (a hash of the neighbourhood of each
// grid point and the mean colours of its central half) and the colour blocks of chosen cells.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/detect/board_rect.h"
#include "app/shell/json_store.h"

namespace tv {

inline constexpr std::size_t kBoardFeatureLength = 3605;
inline constexpr std::size_t kCellDetailBytes = 768;

// "0x" + 90 point hashes (cell 89 first) + "|" + "0x" + 12 colour bytes per point (cell 0
// first), 3605 characters; none when cellW or cellH is below 1. Parts of the grid outside the
// frame read as the frame's edge (the hashes) or as zeros (the colours).
std::optional<std::string> cell_feature_hashes(std::span<const std::uint8_t> pixels,
                                               std::uint32_t width, std::uint32_t height,
                                               const BoardRect& rect);

// 16 × 16 mean colours of the central half of each cell, in the order asked; indices outside
// 0..89 give zeros. "0x" and two hexadecimal digits per byte. Needs cellW and cellH above 0.
std::string cell_detail_blocks(std::span<const std::uint8_t> pixels, std::uint32_t width,
                               std::uint32_t height, const BoardRect& rect,
                               const std::vector<std::int64_t>& cells);

// The integers of a `cells` array that fit 64 bits, in order; anything else is skipped.
std::vector<std::int64_t> read_cell_indices(const Json& cells);

}  // namespace tv
