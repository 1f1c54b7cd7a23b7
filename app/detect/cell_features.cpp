#include "app/detect/cell_features.h"

#include <algorithm>
#include <array>

#include "app/detect/saturating.h"
#include "app/shell/lenient_json.h"

namespace tv {

namespace {

constexpr char kDigits[] = "0123456789abcdef";

struct Image {
    std::span<const std::uint8_t> pixels;
    std::int64_t width;
    std::int64_t height;
};

// A range of lines [begin, end) cut to 0..size; empty when nothing is left.
struct Span {
    std::int64_t begin;
    std::int64_t end;
    bool empty() const { return end <= begin; }
};

Span inside(std::int64_t begin, std::int64_t end, std::int64_t size) {
    return {std::clamp<std::int64_t>(begin, 0, size), std::min(end, size)};
}

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
};

// The truncated channel means over the rows and columns; black when either is empty.
Rgb mean_colour(const Image& image, Span rows, Span columns) {
    if (rows.empty() || columns.empty()) return {};
    std::uint64_t sums[3] = {};
    for (std::int64_t y = rows.begin; y < rows.end; ++y) {
        const std::uint8_t* p = image.pixels.data() + (y * image.width + columns.begin) * 4;
        for (std::int64_t x = columns.begin; x < columns.end; ++x, p += 4) {
            sums[0] += p[0];
            sums[1] += p[1];
            sums[2] += p[2];
        }
    }
    std::uint64_t count = std::uint64_t(rows.end - rows.begin) * (columns.end - columns.begin);
    return {std::uint8_t(sums[0] / count), std::uint8_t(sums[1] / count),
            std::uint8_t(sums[2] / count)};
}

// The first line of the neighbourhood of grid line k: start − ⌊cell/2⌋ + k·cell, exact and then
// held to the 64-bit range (a window that far off lies outside any frame either way).
std::int64_t cell_start(std::int64_t start, std::int64_t cell, std::int64_t k) {
    return saturate(static_cast<__int128>(start) - cell / 2 + static_cast<__int128>(k) * cell);
}

// The 64-bit hash of one grid point: 8 × 8 block brightnesses against their median.
std::uint64_t point_hash(const Image& image, const BoardRect& rect, int i, int j) {
    std::int64_t x0 =
        std::clamp<std::int64_t>(cell_start(rect.left, rect.cellW, i), 0, image.width - 1);
    std::int64_t y0 =
        std::clamp<std::int64_t>(cell_start(rect.top, rect.cellH, j), 0, image.height - 1);
    std::int64_t w = std::min(image.width - x0, rect.cellW);
    std::int64_t h = std::min(image.height - y0, rect.cellH);
    std::array<double, 64> values{};
    for (int r = 0; r < 8; ++r) {
        std::int64_t rows_begin = y0 + share_of(h, r, 8), rows_end = y0 + share_of(h, r + 1, 8);
        for (int c = 0; c < 8; ++c) {
            std::int64_t cols_begin = x0 + share_of(w, c, 8);
            std::int64_t cols_end = x0 + share_of(w, c + 1, 8);
            std::uint64_t count = std::uint64_t(rows_end - rows_begin) * (cols_end - cols_begin);
            if (count == 0) continue;
            std::uint64_t sum = 0;
            for (std::int64_t y = rows_begin; y < rows_end; ++y) {
                const std::uint8_t* p = image.pixels.data() + (y * image.width + cols_begin) * 4;
                for (std::int64_t x = cols_begin; x < cols_end; ++x, p += 4) {
                    sum += 299u * p[0] + 587u * p[1] + 114u * p[2];
                }
            }
            values[8 * r + c] = double(sum) / double(count);
        }
    }
    std::array<double, 64> sorted = values;
    std::nth_element(sorted.begin(), sorted.begin() + 32, sorted.end());
    double median = sorted[32];
    std::uint64_t hash = 0;
    for (int t = 0; t < 64; ++t) {
        if (values[t] >= median) hash |= std::uint64_t(1) << t;
    }
    return hash;
}

// The central half of a window of w × h (both at least 2) at (x0, y0).
struct CentralHalf {
    std::int64_t xs, sw, ys, sh;
};

CentralHalf central_half(std::int64_t x0, std::int64_t w, std::int64_t y0, std::int64_t h) {
    return {sat_add(x0, w / 4), w / 2, sat_add(y0, h / 4), h / 2};
}

void append_hex(std::string& text, std::uint8_t byte) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 15];
}

// The four quadrant colours of the central half of the point's window, or zeros.
std::array<Rgb, 4> point_colours(const Image& image, const BoardRect& rect, int i, std::int64_t y0,
                                 std::int64_t h) {
    std::int64_t x0 = cell_start(rect.left, rect.cellW, i);
    std::int64_t w = std::min(sat_sub(image.width, x0), rect.cellW);
    if (w < 2) return {};
    CentralHalf half = central_half(x0, w, y0, h);
    std::int64_t xm = sat_add(half.xs, w / 4), xe = sat_add(half.xs, half.sw);
    std::int64_t ym = sat_add(half.ys, half.sh / 2), ye = sat_add(half.ys, half.sh);
    Span left = inside(half.xs, xm, image.width), right = inside(xm, xe, image.width);
    Span upper = inside(half.ys, ym, image.height), lower = inside(ym, ye, image.height);
    return {mean_colour(image, upper, left), mean_colour(image, upper, right),
            mean_colour(image, lower, left), mean_colour(image, lower, right)};
}

}  // namespace

std::optional<std::string> cell_feature_hashes(std::span<const std::uint8_t> pixels,
                                               std::uint32_t width, std::uint32_t height,
                                               const BoardRect& rect) {
    if (rect.cellW < 1 || rect.cellH < 1) return std::nullopt;
    Image image{pixels, width, height};
    std::array<std::uint64_t, 90> hashes;
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 9; ++i) hashes[9 * j + i] = point_hash(image, rect, i, j);
    }
    std::string text;
    text.reserve(kBoardFeatureLength);
    text += "0x";
    for (int k = 89; k >= 0; --k) {
        for (int shift = 56; shift >= 0; shift -= 8) append_hex(text, hashes[k] >> shift);
    }
    text += "|0x";
    for (int j = 0; j < 10; ++j) {
        std::int64_t y0 = cell_start(rect.top, rect.cellH, j);
        std::int64_t h = std::min(sat_sub(image.height, y0), rect.cellH);
        for (int i = 0; i < 9; ++i) {
            std::array<Rgb, 4> colours{};
            if (h >= 2) colours = point_colours(image, rect, i, y0, h);
            for (const Rgb& colour : colours) {
                append_hex(text, colour.red);
                append_hex(text, colour.green);
                append_hex(text, colour.blue);
            }
        }
    }
    return text;
}

std::string cell_detail_blocks(std::span<const std::uint8_t> pixels, std::uint32_t width,
                               std::uint32_t height, const BoardRect& rect,
                               const std::vector<std::int64_t>& cells) {
    Image image{pixels, width, height};
    std::vector<std::uint8_t> bytes(cells.size() * kCellDetailBytes, 0);
    for (std::size_t n = 0; n < cells.size(); ++n) {
        std::int64_t k = cells[n];
        if (k < 0 || k > 89) continue;
        std::int64_t j = k / 9, i = k - 9 * j;
        std::int64_t x0 = cell_start(rect.left, rect.cellW, i);
        std::int64_t y0 = cell_start(rect.top, rect.cellH, j);
        std::int64_t w = std::min(sat_sub(image.width, x0), rect.cellW);
        std::int64_t h = std::min(sat_sub(image.height, y0), rect.cellH);
        if (w < 2 || h < 2) continue;
        CentralHalf half = central_half(x0, w, y0, h);
        std::uint8_t* out = bytes.data() + n * kCellDetailBytes;
        for (int p = 0; p < 16; ++p) {
            Span rows = inside(sat_add(half.ys, share_of(half.sh, p, 16)),
                               sat_add(half.ys, share_of(half.sh, p + 1, 16)), image.height);
            for (int q = 0; q < 16; ++q, out += 3) {
                Span columns = inside(sat_add(half.xs, share_of(half.sw, q, 16)),
                                      sat_add(half.xs, share_of(half.sw, q + 1, 16)), image.width);
                Rgb colour = mean_colour(image, rows, columns);
                out[0] = colour.red;
                out[1] = colour.green;
                out[2] = colour.blue;
            }
        }
    }
    std::string text;
    text.reserve(2 + bytes.size() * 2);
    text += "0x";
    for (std::uint8_t byte : bytes) append_hex(text, byte);
    return text;
}

std::vector<std::int64_t> read_cell_indices(const Json& cells) {
    std::vector<std::int64_t> indices;
    if (!cells.is_array()) return indices;
    for (const Json& cell : cells) {
        if (auto index = json_int64(cell)) indices.push_back(*index);
    }
    return indices;
}

}  // namespace tv
