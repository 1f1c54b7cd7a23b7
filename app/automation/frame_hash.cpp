#include "app/automation/frame_hash.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

constexpr int kWeightBits = 14;

// The source samples of one output sample and their weights, summing to 1 << kWeightBits.
struct Taps {
    std::vector<std::uint32_t> index;
    std::vector<std::uint32_t> weight;
};

std::vector<Taps> triangle_taps(std::uint32_t size, std::uint32_t new_size) {
    double scale = double(size) / new_size;
    double radius = std::max(scale, 1.0);
    std::vector<Taps> all(new_size);
    for (std::uint32_t i = 0; i < new_size; ++i) {
        double centre = (i + 0.5) * scale - 0.5;
        std::vector<double> weights;
        Taps& taps = all[i];
        for (auto j = std::int64_t(std::ceil(centre - radius)); j <= centre + radius; ++j) {
            double w = 1 - std::abs(double(j) - centre) / radius;
            if (w <= 0) continue;
            weights.push_back(w);
            taps.index.push_back(std::uint32_t(std::clamp<std::int64_t>(j, 0, size - 1)));
        }
        double total = 0;
        for (double w : weights) total += w;
        std::uint32_t sum = 0;
        for (double w : weights) {
            taps.weight.push_back(std::uint32_t(std::lround(w / total * (1 << kWeightBits))));
            sum += taps.weight.back();
        }
        // Rounding leaves the sum a little off: the heaviest tap takes the difference.
        auto heaviest = std::max_element(taps.weight.begin(), taps.weight.end());
        *heaviest += (1u << kWeightBits) - sum;
    }
    return all;
}

}  // namespace

std::vector<std::uint8_t> triangle_thumbnail(const GreyImage& grey, std::uint32_t new_width,
                                             std::uint32_t new_height) {
    std::vector<std::uint8_t> thumbnail(std::size_t(new_width) * new_height, 0);
    if (grey.width == 0 || grey.height == 0) return thumbnail;
    std::vector<Taps> columns = triangle_taps(grey.width, new_width);
    std::vector<Taps> rows = triangle_taps(grey.height, new_height);
    // Per output row: its source rows summed first (at most 255 << 14 a pixel), then the
    // columns, in 64 bits.
    std::vector<std::uint32_t> tall(grey.width);
    for (std::uint32_t y = 0; y < new_height; ++y) {
        const Taps& row_taps = rows[y];
        std::fill(tall.begin(), tall.end(), 0u);
        for (std::size_t k = 0; k < row_taps.index.size(); ++k) {
            const std::uint8_t* row =
                grey.pixels.data() + std::size_t(row_taps.index[k]) * grey.width;
            std::uint32_t w = row_taps.weight[k];
            for (std::uint32_t x = 0; x < grey.width; ++x) tall[x] += w * row[x];
        }
        for (std::uint32_t x = 0; x < new_width; ++x) {
            const Taps& taps = columns[x];
            std::uint64_t sum = 0;
            for (std::size_t k = 0; k < taps.index.size(); ++k) {
                sum += std::uint64_t(taps.weight[k]) * tall[taps.index[k]];
            }
            thumbnail[std::size_t(y) * new_width + x] =
                std::uint8_t((sum + (1ull << (2 * kWeightBits - 1))) >> (2 * kWeightBits));
        }
    }
    return thumbnail;
}

std::uint64_t frame_hash(const GreyImage& grey) {
    std::vector<std::uint8_t> thumbnail =
        triangle_thumbnail(grey, std::max<std::uint32_t>(grey.width / 4, 1),
                           std::max<std::uint32_t>(grey.height / 4, 1));
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::uint8_t byte : thumbnail) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::uint64_t frame_hash(const Frame& frame) {
    return frame_hash(grey_from_pixels(frame.pixels, frame.width, frame.height, 4));
}

}  // namespace tv
