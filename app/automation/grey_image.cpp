#include "app/automation/grey_image.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// Rounding half away from zero, then clamping: in double precision v + 0.5 is exact for every
// float below 2^29, so truncating it rounds as std::round does, and values below 0 end at 0.
std::uint8_t to_byte(float value) {
    if (!(value < 255.f)) return 255;
    return std::uint8_t(std::max(std::int64_t(double(value) + 0.5), std::int64_t(0)));
}

// Each colour's term of the luma, as the expression computes it.
struct LumaTerms {
    float r[256], g[256], b[256];
};

const LumaTerms& luma_terms() {
    static const LumaTerms terms = [] {
        LumaTerms t;
        for (int v = 0; v < 256; ++v) {
            t.r[v] = 0.2126f * float(v) / 255.f;
            t.g[v] = 0.7152f * float(v) / 255.f;
            t.b[v] = 0.0722f * float(v) / 255.f;
        }
        return t;
    }();
    return terms;
}

// The two source samples of a result row or column and the weight of the second.
struct Taps {
    std::uint32_t first, second;
    float weight;
};

std::vector<Taps> taps(std::uint32_t size, std::uint32_t new_size) {
    float factor = float(size) / float(new_size);
    std::vector<Taps> result(new_size);
    for (std::uint32_t i = 0; i < new_size; ++i) {
        float s = (float(i) + 0.5f) * factor - 0.5f;
        std::int64_t first = std::max<std::int64_t>(std::int64_t(std::floor(s)), 0);
        first = std::min<std::int64_t>(first, size - 1);
        std::int64_t second = std::min<std::int64_t>(first + 1, size - 1);
        result[i] = {std::uint32_t(first), std::uint32_t(second),
                     std::clamp(s - float(first), 0.f, 1.f)};
    }
    return result;
}

}  // namespace

std::uint8_t rec709_grey(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    const LumaTerms& t = luma_terms();
    return to_byte(255.f * (t.r[r] + t.g[g] + t.b[b]));
}

GreyImage grey_from_pixels(std::span<const std::uint8_t> pixels, std::uint32_t width,
                           std::uint32_t height, std::uint32_t channels) {
    GreyImage grey{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    const std::uint8_t* p = pixels.data();
    if (channels < 3) {
        for (std::uint8_t& v : grey.pixels) v = *p, p += channels;
        return grey;
    }
    const LumaTerms& t = luma_terms();
    for (std::uint8_t& v : grey.pixels) {
        v = to_byte(255.f * (t.r[p[0]] + t.g[p[1]] + t.b[p[2]]));
        p += channels;
    }
    return grey;
}

std::vector<std::uint8_t> resample_image(std::span<const std::uint8_t> grey, std::uint32_t width,
                                         std::uint32_t height, std::uint32_t new_width,
                                         std::uint32_t new_height) {
    if (new_width == 0 || new_height == 0 || width == 0 || height == 0) return {};
    std::vector<Taps> columns = taps(width, new_width);
    std::vector<Taps> rows = taps(height, new_height);
    std::vector<std::uint8_t> result(std::size_t(new_width) * new_height);
    std::uint8_t* out = result.data();
    for (const Taps& row : rows) {
        const std::uint8_t* top = grey.data() + std::size_t(row.first) * width;
        const std::uint8_t* bottom = grey.data() + std::size_t(row.second) * width;
        float wy = row.weight;
        for (const Taps& column : columns) {
            float wx = column.weight;
            float value = float(bottom[column.second]) * wx * wy +
                          float(bottom[column.first]) * (1 - wx) * wy +
                          float(top[column.second]) * wx * (1 - wy) +
                          float(top[column.first]) * (1 - wx) * (1 - wy);
            *out++ = to_byte(value);
        }
    }
    return result;
}

GreyImage resample_image(const GreyImage& image, std::uint32_t new_width,
                         std::uint32_t new_height) {
    std::vector<std::uint8_t> pixels =
        resample_image(image.pixels, image.width, image.height, new_width, new_height);
    if (pixels.empty()) return {};
    return {new_width, new_height, std::move(pixels)};
}

std::vector<double> integral_image(std::span<const std::uint8_t> grey, std::uint32_t width,
                                   std::uint32_t height, bool squared) {
    std::vector<double> sums;
    integral_image(grey, width, height, squared, sums);
    return sums;
}

void integral_image(std::span<const std::uint8_t> grey, std::uint32_t width, std::uint32_t height,
                    bool squared, std::vector<double>& sums) {
    std::size_t stride = std::size_t(width) + 1;
    sums.resize(stride * (std::size_t(height) + 1));
    std::fill_n(sums.begin(), stride, 0.0);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = grey.data() + std::size_t(y) * width;
        const double* above = sums.data() + std::size_t(y) * stride;
        double* out = sums.data() + (std::size_t(y) + 1) * stride;
        double running = 0;
        out[0] = 0;
        for (std::uint32_t x = 0; x < width; ++x) {
            double v = row[x];
            running += squared ? v * v : v;
            out[x + 1] = running + above[x + 1];
        }
    }
}

}  // namespace tv
