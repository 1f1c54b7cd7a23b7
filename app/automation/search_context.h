// The images that templates are searched in: the whole frame or a template's expected region,
// each at full and at quarter resolution with the integral images of both.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/automation/grey_image.h"
#include "app/capture/frame.h"

namespace tv {

struct SearchLevel {
    std::vector<std::uint8_t> grey;
    std::vector<double> sum;     // integral image of the values, row length width + 1
    std::vector<double> sum_sq;  // integral image of the squared values
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

struct SearchContext {
    SearchLevel level0;      // full resolution
    SearchLevel level1;      // floor(width / 4) × floor(height / 4); no pixels when a side is 0
    std::uint32_t left = 0;  // the context's corner in the frame
    std::uint32_t top = 0;
};

// Where a template is expected, in coordinates of a screen of baseWidth × baseHeight.
struct MatchRegion {
    double x = 0, y = 0, w = 0, h = 0;
    double base_width = 0, base_height = 0;
};

SearchLevel build_search_level(GreyImage grey);
// The frame turned grey, origin (0, 0).
SearchContext build_search_context(const Frame& image);
SearchContext build_search_context(const GreyImage& grey);
// The same into `context`, reusing its buffers: a large frame's buffers cost more to map afresh
// than to fill.
void rebuild_search_context(SearchContext& context, const GreyImage& grey);
// The region scaled to the frame with a margin of 16 pixels, widened to 64 pixels a side where
// the frame allows; none when the crop is empty.
std::optional<SearchContext> build_region_context(const Frame& frame, const MatchRegion& region);

}  // namespace tv
