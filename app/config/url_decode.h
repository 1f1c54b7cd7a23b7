// Decoding of the path of a request URL.
#pragma once

#include <string>
#include <string_view>

namespace tv {

// Every '%' followed by two hexadecimal digits becomes the byte they spell; all other bytes,
// a lone '%' included, are copied. The result may hold any bytes.
std::string percent_decode(std::string_view text);

// The bytes as UTF-8, each maximal invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// percent_decode, then utf8_lossy.
std::string decode_url_path(std::string_view text);

}  // namespace tv
