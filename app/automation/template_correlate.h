// The normalised cross-correlation of a grey template with every placement of a grid in a
// search level: window sums from the integral images, the template-weighted sum as an exact
// integer dot product.
#pragma once

#include <cstdint>
#include <vector>

#include "app/automation/grey_image.h"
#include "app/automation/search_context.h"

namespace tv {

// The grid of placements: nx × ny top-left corners from (x0, y0), `step` apart. Every placement
// must lie inside the level.
struct PlacementGrid {
    std::uint64_t x0 = 0, y0 = 0;
    std::uint64_t nx = 0, ny = 0;
    std::uint64_t step = 1;
};

// Score of row i, column j at i × nx + j; 0 for a flat template or a flat window. `sum` and
// `sum_sq` are the template's Σt and Σt². The dot product runs eight bytes a step in 16-bit
// multiply-adds.
std::vector<float> correlate_template(const SearchLevel& level, const GreyImage& templ, double sum,
                                      double sum_sq, const PlacementGrid& grid);
// The same with a plain scalar dot product: the reference the vector form must equal.
std::vector<float> correlate_template_scalar(const SearchLevel& level, const GreyImage& templ,
                                             double sum, double sum_sq, const PlacementGrid& grid);

// Σt and Σt² of a grey image.
struct PixelSums {
    double sum = 0;
    double sum_sq = 0;
};
PixelSums pixel_sums(const GreyImage& image);

}  // namespace tv
