// One template's search in one context: a coarse pass over eleven scales, then the three best
// candidates refined over a narrow band of scales around each.
#pragma once

#include <cstdint>

#include "app/automation/grey_image.h"
#include "app/automation/search_context.h"

namespace tv {

inline constexpr float kMatchThreshold = 0.9f;

// A placement: top-left corner in level-0 coordinates of its context.
struct MatchCandidate {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    float score = 0;
    float scale = 0;
};

struct SearchResult {
    bool found = false;
    float score = 0;
    float scale = 0;
    std::int32_t x = 0;  // centre, level-0 coordinates of the context
    std::int32_t y = 0;
};

// Templates with a side under 40 pixels are searched at full resolution on every second row and
// column, others at quarter resolution. Found when the best refined score is at least 0.9.
SearchResult search_template_multiscale(const SearchContext& context, const GreyImage& templ);

// The best placement within ± (tw0 / 4 + 8, th0 / 4 + 8) of `start` at scales start.scale ± 0.04
// in steps of 0.01; `start` itself when nothing scores higher than start.score.
MatchCandidate refine_template_match(const SearchLevel& level, const GreyImage& templ,
                                     const MatchCandidate& start);

// max(round(side × scale), 4): a side of the template placed at that scale.
std::int64_t scaled_side(std::uint32_t side, float scale);

}  // namespace tv
