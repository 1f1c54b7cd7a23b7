// The numbers the book commands read from the interface's JSON.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/shell/json_store.h"

namespace tv {

bool is_non_negative_integer(const Json& value);

// `object[key]` when `object` is an object holding a non-negative integer there; else `fallback`.
std::uint64_t non_negative_member_or(const Json& object, std::string_view key,
                                     std::uint64_t fallback);

}  // namespace tv
