// What the fake game client shows: its background, a board of grid lines and one flat disc per
// piece, and sprites, drawn pixel by pixel (no fonts, no smoothing) so that a capture of the
// window equals the canvas exactly.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::fake_client {

struct BoardPlace {
    int left = 40;
    int top = 40;
    int cell = 50;
};

struct Sprite {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width × height × 4
    int x = 0;
    int y = 0;
    double scale = 1.0;
};

// 10 ranks from the top, 9 files from the left; 0 for an empty point, else the FEN letter.
using Pieces = std::vector<std::vector<char>>;

// The board field of a FEN (the text up to its first blank); nullopt when it is malformed.
std::optional<Pieces> parse_board(std::string_view fen);

// A grid point: `file` 0 to 8 from the left, `row` 0 to 9 from the top (red, upper case, is at
// the bottom). Named as in moves: file "a" to "i", rank "0" (bottom) to "9".
struct BoardPoint {
    int file = 0;
    int row = 0;
    bool operator==(const BoardPoint&) const = default;
};

std::string point_name(BoardPoint point);
std::optional<BoardPoint> parse_point(std::string_view name);
// The grid point within a third of a cell of (x, y), if any.
std::optional<BoardPoint> nearest_point(const BoardPlace& board, int x, int y);
bool same_side(char a, char b);

// The flat colour of a piece letter (K R N B A C P, X face down; lower case for black).
std::uint32_t disc_colour(char piece);

struct Scene {
    int width = 0;
    int height = 0;
    std::uint32_t background = 0xD8B070;
    BoardPlace board;
    Pieces pieces;
    std::vector<Sprite> sprites;
};

// The scene as 0x00RRGGBB pixels, rows top to bottom.
std::vector<std::uint32_t> render(const Scene& scene);

}  // namespace tv::fake_client
