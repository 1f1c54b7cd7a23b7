#include "app/automation/template_search.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/automation/template_correlate.h"

namespace tv {

namespace {

constexpr std::array<float, 11> kScales = {0.50f, 0.58f, 0.66f, 0.74f, 0.82f, 0.90f,
                                           0.98f, 1.06f, 1.14f, 1.22f, 1.30f};

// The first index of the highest score: a later one wins only when strictly higher.
std::size_t best_index(const std::vector<float>& scores) {
    std::size_t best = 0;
    for (std::size_t i = 1; i < scores.size(); ++i) {
        if (scores[i] > scores[best]) best = i;
    }
    return best;
}

std::vector<float> correlate_resized(const SearchLevel& level, const GreyImage& templ,
                                     std::int64_t tw, std::int64_t th, const PlacementGrid& grid) {
    GreyImage sized = resample_image(templ, std::uint32_t(tw), std::uint32_t(th));
    PixelSums sums = pixel_sums(sized);
    return correlate_template(level, sized, sums.sum, sums.sum_sq, grid);
}

}  // namespace

std::int64_t scaled_side(std::uint32_t side, float scale) {
    return std::max<std::int64_t>(std::int64_t(std::round(float(side) * scale)), 4);
}

SearchResult search_template_multiscale(const SearchContext& context, const GreyImage& templ) {
    const bool fine = std::min(templ.width, templ.height) < 40;
    const SearchLevel& level = fine ? context.level0 : context.level1;
    const std::int64_t width = std::int64_t(level.width), height = std::int64_t(level.height);
    const std::uint64_t step = fine ? 2 : 1;
    std::vector<MatchCandidate> candidates;
    for (float s : kScales) {
        std::int64_t tw, th;
        if (fine) {
            tw = scaled_side(templ.width, s);
            th = scaled_side(templ.height, s);
        } else {
            tw = std::max<std::int64_t>(std::int64_t(std::round((s * float(templ.width)) * 0.25f)),
                                        6);
            th = std::max<std::int64_t>(std::int64_t(std::round((s * float(templ.height)) * 0.25f)),
                                        6);
        }
        if (tw >= width || th >= height) continue;
        PlacementGrid grid{0, 0, std::uint64_t(width - tw) / step + 1,
                           std::uint64_t(height - th) / step + 1, step};
        std::vector<float> scores = correlate_resized(level, templ, tw, th, grid);
        std::size_t best = best_index(scores);
        std::uint64_t multiple = fine ? step : 4;
        candidates.push_back(
            {best % grid.nx * multiple, best / grid.nx * multiple, scores[best], s});
    }
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const MatchCandidate& a, const MatchCandidate& b) { return a.score > b.score; });
    if (candidates.size() > 3) candidates.resize(3);

    MatchCandidate best{0, 0, 0.f, 1.f};
    for (const MatchCandidate& candidate : candidates) {
        MatchCandidate refined = refine_template_match(context.level0, templ, candidate);
        if (refined.score > best.score) best = refined;
    }
    SearchResult result;
    result.found = best.score >= kMatchThreshold;
    result.score = best.score;
    result.scale = best.scale;
    result.x = std::int32_t(std::int64_t(best.x) + scaled_side(templ.width, best.scale) / 2);
    result.y = std::int32_t(std::int64_t(best.y) + scaled_side(templ.height, best.scale) / 2);
    return result;
}

MatchCandidate refine_template_match(const SearchLevel& level, const GreyImage& templ,
                                     const MatchCandidate& start) {
    std::vector<float> scales;
    for (float v = std::max(start.scale - 0.04f, 0.30f); v <= start.scale + 0.04f + 0.000001f;
         v += 0.01f) {
        scales.push_back(std::round(v * 100.f) / 100.f);
    }
    const std::int64_t width = std::int64_t(level.width), height = std::int64_t(level.height);
    const std::int64_t cx = std::min<std::int64_t>(std::int64_t(start.x), width - 1);
    const std::int64_t cy = std::min<std::int64_t>(std::int64_t(start.y), height - 1);
    const std::int64_t hx = templ.width / 4 + 8, hy = templ.height / 4 + 8;
    const std::int64_t xlo = std::max<std::int64_t>(cx - hx, 0);
    const std::int64_t ylo = std::max<std::int64_t>(cy - hy, 0);

    MatchCandidate best = start;
    for (float v : scales) {
        std::int64_t tw = scaled_side(templ.width, v), th = scaled_side(templ.height, v);
        if (tw >= width || th >= height) continue;
        std::int64_t xend = std::min(width + 1 - tw, cx + hx);
        std::int64_t yend = std::min(height + 1 - th, cy + hy);
        if (xend <= xlo || yend <= ylo) continue;
        PlacementGrid grid{std::uint64_t(xlo), std::uint64_t(ylo), std::uint64_t(xend - xlo),
                           std::uint64_t(yend - ylo), 1};
        std::vector<float> scores = correlate_resized(level, templ, tw, th, grid);
        std::size_t at = best_index(scores);
        if (scores[at] > best.score) {
            best = {grid.x0 + at % grid.nx, grid.y0 + at / grid.nx, scores[at], v};
        }
    }
    return best;
}

}  // namespace tv
