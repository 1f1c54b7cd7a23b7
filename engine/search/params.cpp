#include "engine/search/params.h"

#include <algorithm>

namespace jq {
inline namespace JQ_TIER_NS {

#define JQ_OPTION_ROW(name, value, lo, hi) {#name, &name, lo, hi},
const TuningOption tuning_options[kTuningOptionCount] = {JQ_TUNING_PARAMETERS(JQ_OPTION_ROW)};
#undef JQ_OPTION_ROW

namespace {

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

const TuningOption* find_tuning_option(std::string_view name) {
    for (const TuningOption& option : tuning_options)
        if (same_ignoring_case(option.name, name)) return &option;
    return nullptr;
}

void set_tuning_option(const TuningOption& option, std::int64_t value) {
    *option.value = std::int32_t(std::clamp<std::int64_t>(value, option.min, option.max));
}

}  // namespace JQ_TIER_NS
}  // namespace jq
