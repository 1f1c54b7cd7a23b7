#include "app/detect/frame_fingerprint.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

struct Band {
    std::uint64_t begin;
    std::uint64_t end;
};

// Band k of n over `size`, at least one line wide.
Band band(std::uint64_t size, std::uint64_t k, std::uint64_t n) {
    std::uint64_t begin = size * k / n;
    return {begin, std::max(size * (k + 1) / n, begin + 1)};
}

}  // namespace

std::string hex64(std::uint64_t value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text = "0x0000000000000000";
    for (int digit = 17; digit >= 2; --digit, value >>= 4) text[digit] = kDigits[value & 15];
    return text;
}

std::string frame_fingerprint(std::span<const std::uint8_t> pixels, std::uint32_t width,
                              std::uint32_t height) {
    std::array<Band, 9> columns;
    for (int c = 0; c < 9; ++c) columns[c] = band(width, c, 9);
    std::uint64_t bits = 0;
    for (int r = 0; r < 8; ++r) {
        Band rows = band(height, r, 8);
        std::array<std::uint64_t, 9> sums{};
        for (std::uint64_t y = rows.begin; y < rows.end; ++y) {
            const std::uint8_t* row = pixels.data() + y * width * 4;
            for (int c = 0; c < 9; ++c) {
                std::uint64_t sum = 0;
                for (std::uint64_t x = columns[c].begin; x < columns[c].end; ++x) {
                    const std::uint8_t* p = row + x * 4;
                    sum += 299u * p[0] + 587u * p[1] + 114u * p[2];
                }
                sums[c] += sum;
            }
        }
        std::array<std::uint64_t, 9> values;
        for (int c = 0; c < 9; ++c) {
            std::uint64_t count = (rows.end - rows.begin) * (columns[c].end - columns[c].begin);
            values[c] = sums[c] / count;
        }
        for (int c = 0; c < 8; ++c) {
            if (values[c] < values[c + 1]) bits |= std::uint64_t(1) << (8 * r + c);
        }
    }
    return hex64(bits);
}

}  // namespace tv
