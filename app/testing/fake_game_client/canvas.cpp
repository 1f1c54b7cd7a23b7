#include "app/testing/fake_game_client/canvas.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace tv::fake_client {

std::optional<Pieces> parse_board(std::string_view fen) {
    fen = fen.substr(0, fen.find(' '));
    Pieces pieces(1);
    for (char c : fen) {
        if (c == '/') {
            if (pieces.back().size() != 9) return std::nullopt;
            pieces.emplace_back();
            continue;
        }
        auto& rank = pieces.back();
        if (c >= '1' && c <= '9') {
            rank.insert(rank.end(), c - '0', 0);
        } else if (std::string_view("KRNBACPXkrnbacpx").find(c) != std::string_view::npos) {
            rank.push_back(c);
        } else {
            return std::nullopt;
        }
        if (rank.size() > 9) return std::nullopt;
    }
    if (pieces.size() != 10 || pieces.back().size() != 9) return std::nullopt;
    return pieces;
}

std::string point_name(BoardPoint point) {
    return {char('a' + point.file), char('0' + 9 - point.row)};
}

std::optional<BoardPoint> parse_point(std::string_view name) {
    if (name.size() != 2 || name[0] < 'a' || name[0] > 'i' || name[1] < '0' || name[1] > '9') {
        return std::nullopt;
    }
    return BoardPoint{name[0] - 'a', 9 - (name[1] - '0')};
}

std::optional<BoardPoint> nearest_point(const BoardPlace& board, int x, int y) {
    auto nearest = [&](int offset, int count) -> std::optional<int> {
        int index = int(std::lround(double(offset) / board.cell));
        if (index < 0 || index >= count) return std::nullopt;
        if (std::abs(offset - index * board.cell) * 3 > board.cell) return std::nullopt;
        return index;
    };
    auto file = nearest(x - board.left, 9);
    auto row = nearest(y - board.top, 10);
    if (!file || !row) return std::nullopt;
    return BoardPoint{*file, *row};
}

bool same_side(char a, char b) {
    return bool(std::isupper(static_cast<unsigned char>(a))) ==
           bool(std::isupper(static_cast<unsigned char>(b)));
}

std::uint32_t disc_colour(char piece) {
    switch (piece) {
        case 'K':
            return 0xE00000;
        case 'R':
            return 0xC02020;
        case 'N':
            return 0xC04040;
        case 'B':
            return 0xC06060;
        case 'A':
            return 0xC08080;
        case 'C':
            return 0xE04000;
        case 'P':
            return 0xE08000;
        case 'X':
            return 0x800000;
        case 'k':
            return 0x000080;
        case 'r':
            return 0x2020C0;
        case 'n':
            return 0x4040C0;
        case 'b':
            return 0x6060C0;
        case 'a':
            return 0x8080C0;
        case 'c':
            return 0x0040E0;
        case 'p':
            return 0x0080E0;
        case 'x':
            return 0x202020;
        default:
            return 0;
    }
}

namespace {

void put(std::vector<std::uint32_t>& pixels, const Scene& scene, long long x, long long y,
         std::uint32_t colour) {
    if (x < 0 || y < 0 || x >= scene.width || y >= scene.height) return;
    pixels[y * scene.width + x] = colour;
}

std::uint32_t blend(std::uint32_t under, const std::uint8_t* rgba) {
    unsigned a = rgba[3];
    auto mix = [&](unsigned over, unsigned back) {
        return (over * a + back * (255 - a) + 127) / 255;
    };
    return mix(rgba[0], (under >> 16) & 0xFF) << 16 | mix(rgba[1], (under >> 8) & 0xFF) << 8 |
           mix(rgba[2], under & 0xFF);
}

void draw_sprite(std::vector<std::uint32_t>& pixels, const Scene& scene, const Sprite& sprite) {
    long long width = std::llround(sprite.width * sprite.scale);
    long long height = std::llround(sprite.height * sprite.scale);
    for (long long y = 0; y < height; ++y) {
        for (long long x = 0; x < width; ++x) {
            long long sx = std::min<long long>(sprite.width - 1, x * sprite.width / width);
            long long sy = std::min<long long>(sprite.height - 1, y * sprite.height / height);
            long long px = sprite.x + x, py = sprite.y + y;
            if (px < 0 || py < 0 || px >= scene.width || py >= scene.height) continue;
            auto& pixel = pixels[py * scene.width + px];
            pixel = blend(pixel, &sprite.rgba[(sy * sprite.width + sx) * 4]);
        }
    }
}

}  // namespace

std::vector<std::uint32_t> render(const Scene& scene) {
    std::vector<std::uint32_t> pixels(std::size_t(scene.width) * scene.height, scene.background);
    const BoardPlace& b = scene.board;
    constexpr std::uint32_t kLine = 0x000000;
    for (int file = 0; file < 9; ++file) {
        for (int y = b.top; y <= b.top + 9 * b.cell; ++y)
            put(pixels, scene, b.left + file * b.cell, y, kLine);
    }
    for (int rank = 0; rank < 10; ++rank) {
        for (int x = b.left; x <= b.left + 8 * b.cell; ++x)
            put(pixels, scene, x, b.top + rank * b.cell, kLine);
    }
    int radius = b.cell * 2 / 5;
    for (std::size_t rank = 0; rank < scene.pieces.size(); ++rank) {
        for (std::size_t file = 0; file < scene.pieces[rank].size(); ++file) {
            char piece = scene.pieces[rank][file];
            if (!piece) continue;
            long long cx = b.left + (long long)file * b.cell, cy = b.top + (long long)rank * b.cell;
            for (int dy = -radius; dy <= radius; ++dy) {
                for (int dx = -radius; dx <= radius; ++dx) {
                    if (dx * dx + dy * dy <= radius * radius) {
                        put(pixels, scene, cx + dx, cy + dy, disc_colour(piece));
                    }
                }
            }
        }
    }
    for (const Sprite& sprite : scene.sprites) draw_sprite(pixels, scene, sprite);
    return pixels;
}

}  // namespace tv::fake_client
