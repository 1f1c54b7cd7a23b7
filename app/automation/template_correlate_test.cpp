#include "app/automation/template_correlate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tv {
namespace {

GreyImage random_grey(std::uint32_t width, std::uint32_t height, std::mt19937& random) {
    GreyImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height)};
    for (auto& v : image.pixels) v = std::uint8_t(random());
    return image;
}

// The correlation transcribed in double precision from plain sums over the pixels.
std::vector<float> reference(const GreyImage& image, const GreyImage& t, const PlacementGrid& g) {
    double n = double(t.width) * t.height, st = 0, qt = 0;
    for (auto v : t.pixels) st += v, qt += double(v) * v;
    double t_norm = std::sqrt(n * qt - st * st), epsilon = 2 * std::sqrt(n);
    std::vector<float> scores(g.nx * g.ny, 0.f);
    if (epsilon >= t_norm) return scores;
    for (std::uint64_t i = 0; i < g.ny; ++i) {
        for (std::uint64_t j = 0; j < g.nx; ++j) {
            std::uint64_t x = g.x0 + g.step * j, y = g.y0 + g.step * i;
            double s = 0, q = 0, d = 0;
            for (std::uint32_t k = 0; k < t.height; ++k) {
                for (std::uint32_t l = 0; l < t.width; ++l) {
                    double p = image.pixels[(y + k) * image.width + x + l];
                    s += p, q += p * p, d += p * t.pixels[k * t.width + l];
                }
            }
            double w_norm = std::sqrt(n * q - s * s);
            if (epsilon >= w_norm) continue;
            scores[i * g.nx + j] = float((d * n - s * st) / (w_norm * t_norm));
        }
    }
    return scores;
}

TEST(CorrelateTemplate, EqualsTheDoublePrecisionTranscriptionInBothForms) {
    std::mt19937 random(7);
    GreyImage image = random_grey(61, 37, random);
    // A flat patch: its windows score 0.
    for (int y = 20; y < 37; ++y)
        for (int x = 40; x < 61; ++x) image.pixels[y * 61 + x] = 77;
    SearchLevel level = build_search_level(image);
    struct Case {
        std::uint32_t tw, th;
        PlacementGrid grid;
    };
    for (const Case& c : {Case{1, 3, {0, 0, 61, 35, 1}}, Case{7, 5, {0, 0, 28, 17, 2}},
                          Case{8, 8, {3, 4, 50, 20, 1}}, Case{13, 6, {40, 20, 9, 12, 1}},
                          Case{16, 2, {45, 0, 1, 36, 1}}, Case{29, 11, {1, 1, 11, 9, 3}},
                          Case{61, 37, {0, 0, 1, 1, 1}}}) {
        GreyImage templ = random_grey(c.tw, c.th, random);
        PixelSums sums = pixel_sums(templ);
        std::vector<float> expected = reference(image, templ, c.grid);
        EXPECT_EQ(correlate_template(level, templ, sums.sum, sums.sum_sq, c.grid), expected)
            << c.tw << "x" << c.th;
        EXPECT_EQ(correlate_template_scalar(level, templ, sums.sum, sums.sum_sq, c.grid), expected)
            << c.tw << "x" << c.th;
    }
}

TEST(CorrelateTemplate, ScoresAnExactCopyOneAndFlatPicturesZero) {
    std::mt19937 random(3);
    GreyImage image = random_grey(40, 30, random);
    SearchLevel level = build_search_level(image);
    GreyImage copy{12, 9, {}};
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) copy.pixels.push_back(image.pixels[(y + 5) * 40 + x + 17]);
    PixelSums sums = pixel_sums(copy);
    EXPECT_EQ(correlate_template(level, copy, sums.sum, sums.sum_sq, {17, 5, 1, 1, 1}),
              std::vector<float>{1.f});

    GreyImage flat{12, 9, std::vector<std::uint8_t>(108, 200)};
    sums = pixel_sums(flat);
    auto scores = correlate_template(level, flat, sums.sum, sums.sum_sq, {0, 0, 29, 22, 1});
    EXPECT_EQ(scores, std::vector<float>(29 * 22, 0.f));

    SearchLevel flat_level = build_search_level({40, 30, std::vector<std::uint8_t>(1200, 9)});
    sums = pixel_sums(copy);
    scores = correlate_template(flat_level, copy, sums.sum, sums.sum_sq, {0, 0, 29, 22, 1});
    EXPECT_EQ(scores, std::vector<float>(29 * 22, 0.f));
}

}  // namespace
}  // namespace tv
