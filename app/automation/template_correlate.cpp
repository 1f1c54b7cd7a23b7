#include "app/automation/template_correlate.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

struct ScalarDot {
    const GreyImage& templ;

    std::int64_t operator()(const std::uint8_t* image, std::uint64_t stride) const {
        std::int64_t total = 0;
        const std::uint8_t* t = templ.pixels.data();
        for (std::uint32_t k = 0; k < templ.height; ++k, image += stride) {
            for (std::uint32_t l = 0; l < templ.width; ++l) total += std::int64_t(*t++) * image[l];
        }
        return total;
    }
};

// The template widened to 16 bits once per call, so that every step multiplies eight image bytes
// straight from memory. A row's last bytes short of a step are taken by one more step over the
// row's last eight bytes, the template's values already counted set to 0 for it; a template
// narrower than a step is summed as scalars. Each 16-bit multiply-add adds at most 2 × 255² to a
// lane: lanes are folded into the total before 16,000 steps, far below their 32-bit limit.
class Sse2Dot {
  public:
    explicit Sse2Dot(const GreyImage& templ)
        : templ_(templ),
          body_(templ.width & ~7u),
          tail_(templ.width & 7u),
          row_(body_ + (tail_ ? 8 : 0)),
          wide_(std::size_t(row_) * templ.height, 0),
          rows_per_fold_(std::max(1u, 16000 / (templ.width / 8 + 2))) {
        for (std::uint32_t k = 0; k < templ.height; ++k) {
            const std::uint8_t* t = templ.pixels.data() + std::size_t(k) * templ.width;
            std::int16_t* w = wide_.data() + std::size_t(k) * row_;
            std::copy_n(t, body_, w);
            std::copy_n(t + body_, tail_, w + body_ + 8 - tail_);
        }
    }

    std::int64_t operator()(const std::uint8_t* image, std::uint64_t stride) const {
        if (body_ == 0) return ScalarDot{templ_}(image, stride);
        const __m128i zero = _mm_setzero_si128();
        const std::int16_t* w = wide_.data();
        std::int64_t total = 0;
        __m128i low = zero, high = zero;
        std::uint32_t until_fold = rows_per_fold_;
        for (std::uint32_t k = 0; k < templ_.height; ++k, image += stride, w += row_) {
            std::uint32_t l = 0;
            for (; l + 16 <= body_; l += 16) {
                __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(image + l));
                low =
                    _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), load(w + l)));
                high = _mm_add_epi32(
                    high, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), load(w + l + 8)));
            }
            if (l < body_) high = _mm_add_epi32(high, step(image + l, w + l, zero));
            if (tail_) low = _mm_add_epi32(low, step(image + body_ + tail_ - 8, w + body_, zero));
            if (--until_fold == 0) {
                total += fold(low) + fold(high);
                low = high = zero;
                until_fold = rows_per_fold_;
            }
        }
        return total + fold(low) + fold(high);
    }

  private:
    static __m128i load(const std::int16_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }
    static __m128i step(const std::uint8_t* image, const std::int16_t* w, __m128i zero) {
        __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(image));
        return _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), load(w));
    }
    static std::int64_t fold(__m128i lanes) {
        alignas(16) std::uint32_t four[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(four), lanes);
        return std::int64_t(four[0]) + four[1] + four[2] + four[3];
    }

    const GreyImage& templ_;
    std::uint32_t body_;  // bytes of a row taken in whole steps
    std::uint32_t tail_;  // bytes after them
    std::uint32_t row_;   // 16-bit values per row: the body, then the tail's step
    std::vector<std::int16_t> wide_;
    std::uint32_t rows_per_fold_;
};

template <class DotProduct>
std::vector<float> correlate(const SearchLevel& level, const GreyImage& templ, double sum,
                             double sum_sq, const PlacementGrid& grid, const DotProduct& dot) {
    std::vector<float> scores(grid.nx * grid.ny, 0.f);
    const double n = double(templ.width) * double(templ.height);
    const double t_norm = std::sqrt(n * sum_sq - sum * sum);
    const double epsilon = 2 * std::sqrt(n);
    if (epsilon >= t_norm) return scores;
    const std::uint64_t stride = level.width + 1;
    const std::uint64_t tw = templ.width, th = templ.height;
    for (std::uint64_t i = 0; i < grid.ny; ++i) {
        const std::uint64_t y = grid.y0 + grid.step * i;
        const std::uint64_t top = y * stride, bottom = (y + th) * stride;
        for (std::uint64_t j = 0; j < grid.nx; ++j) {
            const std::uint64_t x = grid.x0 + grid.step * j;
            const double s = level.sum[bottom + x + tw] + level.sum[top + x] -
                             level.sum[bottom + x] - level.sum[top + x + tw];
            const double q = level.sum_sq[bottom + x + tw] + level.sum_sq[top + x] -
                             level.sum_sq[bottom + x] - level.sum_sq[top + x + tw];
            const double g = std::sqrt(n * q - s * s);
            if (epsilon >= g) continue;
            const double d = double(dot(level.grey.data() + y * level.width + x, level.width));
            scores[i * grid.nx + j] = float((d * n - s * sum) / (g * t_norm));
        }
    }
    return scores;
}

}  // namespace

std::vector<float> correlate_template(const SearchLevel& level, const GreyImage& templ, double sum,
                                      double sum_sq, const PlacementGrid& grid) {
    return correlate(level, templ, sum, sum_sq, grid, Sse2Dot(templ));
}

std::vector<float> correlate_template_scalar(const SearchLevel& level, const GreyImage& templ,
                                             double sum, double sum_sq, const PlacementGrid& grid) {
    return correlate(level, templ, sum, sum_sq, grid, ScalarDot{templ});
}

PixelSums pixel_sums(const GreyImage& image) {
    PixelSums sums;
    for (std::uint8_t v : image.pixels) {
        sums.sum += v;
        sums.sum_sq += double(v) * v;
    }
    return sums;
}

}  // namespace tv
