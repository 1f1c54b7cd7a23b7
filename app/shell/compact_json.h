// The one compact writer of JSON text.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace tv {

// `value` without spaces or line breaks, non-ASCII as UTF-8; bytes that are not UTF-8 become
// U+FFFD instead of an exception.
std::string compact_json(const nlohmann::json& value);

}  // namespace tv
