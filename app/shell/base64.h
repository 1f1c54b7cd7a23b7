// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks) and its strict decoder, the
// form in which bytes cross the command boundary.
#pragma once

#include <string>
#include <string_view>

#include "app/shell/app_error.h"

namespace tv {

std::string base64_encode(std::string_view bytes);

// Canonical decoding: exact padding, no other character (white space included), zero leftover
// bits. A BadRequest error with the decoder's reason: "Invalid symbol <byte>, offset <i>.",
// "Invalid input length: <n>", "Invalid last symbol <byte>, offset <i>." or "Invalid padding".
Result<std::string> base64_decode(std::string_view text);

}  // namespace tv
