#include "app/automation/search_context.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

// A crop side shorter than 64 pixels becomes 64 (or the whole side), centred where it can be.
void widen(std::uint32_t& low, std::uint32_t& high, std::uint32_t size) {
    if (high - low >= 64 || high - low >= size) return;
    std::int64_t m = std::min<std::uint32_t>(size, 64);
    std::int64_t c = low + (high - low) / 2;
    std::int64_t new_high = std::min<std::int64_t>(std::max<std::int64_t>(c - m / 2, 0) + m, size);
    high = std::uint32_t(new_high);
    low = std::uint32_t(std::max<std::int64_t>(new_high - m, 0));
}

// NaN (an infinite scale times 0) counts as 0.
std::uint32_t clamped(double value, std::uint32_t size) {
    return std::isnan(value) ? 0 : std::uint32_t(std::clamp(value, 0.0, double(size)));
}

void fill_search_level(SearchLevel& level, std::span<const std::uint8_t> grey, std::uint32_t width,
                       std::uint32_t height) {
    level.grey.assign(grey.begin(), grey.end());
    integral_image(grey, width, height, false, level.sum);
    integral_image(grey, width, height, true, level.sum_sq);
    level.width = width;
    level.height = height;
}

}  // namespace

SearchLevel build_search_level(GreyImage grey) {
    SearchLevel level;
    fill_search_level(level, grey.pixels, grey.width, grey.height);
    return level;
}

SearchContext build_search_context(const Frame& image) {
    return build_search_context(grey_from_pixels(image.pixels, image.width, image.height, 4));
}

SearchContext build_search_context(const GreyImage& grey) {
    SearchContext context;
    rebuild_search_context(context, grey);
    return context;
}

void rebuild_search_context(SearchContext& context, const GreyImage& grey) {
    std::uint32_t width = grey.width / 4, height = grey.height / 4;
    fill_search_level(context.level0, grey.pixels, grey.width, grey.height);
    fill_search_level(context.level1,
                      resample_image(grey.pixels, grey.width, grey.height, width, height), width,
                      height);
    context.left = context.top = 0;
}

std::optional<SearchContext> build_region_context(const Frame& frame, const MatchRegion& region) {
    std::uint32_t width = frame.width, height = frame.height;
    if (region.w <= 0 || region.h <= 0 || width == 0 || height == 0) return std::nullopt;
    double sx = double(width) / region.base_width;
    double sy = double(height) / region.base_height;
    std::uint32_t left = clamped(std::floor(region.x * sx - 16), width);
    std::uint32_t top = clamped(std::floor(region.y * sy - 16), height);
    std::uint32_t right = clamped(std::ceil((region.x + region.w) * sx + 16), width);
    std::uint32_t bottom = clamped(std::ceil((region.y + region.h) * sy + 16), height);
    if (right <= left || bottom <= top) return std::nullopt;
    widen(left, right, width);
    widen(top, bottom, height);
    Frame crop = crop_rgba(frame.pixels, width, height, left, top, right - left, bottom - top);
    SearchContext context = build_search_context(crop);
    context.left = left;
    context.top = top;
    return context;
}

}  // namespace tv
