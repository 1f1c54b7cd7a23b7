// Integer members read leniently, as the automation and detection commands read their options:
// a JSON integer that fits gives its value, anything else (or a missing member, or no object)
// the default; nothing is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "app/shell/json_store.h"

namespace tv {

// The value of a JSON integer that fits a signed 64-bit integer; none for anything else.
std::optional<std::int64_t> json_int64(const Json& value);

std::int64_t lenient_int64(const Json& options, std::string_view key, std::int64_t fallback);
std::uint64_t lenient_uint64(const Json& options, std::string_view key, std::uint64_t fallback);

}  // namespace tv
