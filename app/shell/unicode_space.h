// Unicode white space (the White_Space property) over UTF-8 text, for splitting and trimming
// what users and engines write. A byte that starts no valid sequence counts as no space.
#pragma once

#include <string_view>
#include <vector>

namespace tv {

// The length of the white-space character at the start of `text`, or 0 when it starts with none.
std::size_t unicode_space_at(std::string_view text);

std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_end(std::string_view text);

// The pieces between runs of white space; no empty piece.
std::vector<std::string_view> split_unicode_space(std::string_view text);

}  // namespace tv
