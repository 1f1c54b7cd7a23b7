// UTF-8 text as Unicode scalar values, for comparisons by character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A byte that starts no valid sequence stands for itself as U+FFFD, one character.
std::vector<char32_t> utf8_scalars(std::string_view text);

// Every character lower-cased by the Unicode case mapping (the Kelvin sign gives "k").
std::string unicode_lower(std::string_view text);

}  // namespace tv
