// Title patterns: `*` for any run of characters, `?` for exactly one.
#pragma once

#include <string_view>

namespace tv {

// Whether the whole of `text` matches `pattern`, both UTF-8 compared as Unicode scalar values,
// case-sensitive, with no escape. Greedy with one remembered star: the answers of trying every
// split at each star, in time linear in each star's span instead of exponential.
bool wildcard_match(std::string_view text, std::string_view pattern);

}  // namespace tv
