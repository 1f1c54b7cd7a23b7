// Base64 of RFC 4648 with the standard alphabet and "=" padding, no line breaks, no prefix.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

std::string base64_encode(std::span<const std::uint8_t> bytes);

// The canonical decoding: padding present and exact, nothing outside the alphabet, the unused
// low bits of the last symbol zero. A failure's message is the reason alone, for the caller to
// put behind its own words: "Invalid symbol 32, offset 4.", "Invalid input length: 5",
// "Invalid last symbol 66, offset 2.", "Invalid padding".
Result<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace tv
