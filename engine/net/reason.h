#pragma once

#include <string>

namespace jq {
inline namespace JQ_TIER_NS {

// Stores a failure's reason where the caller wants one and gives the false result to return.
inline bool fail_with(std::string* error, std::string reason) {
    if (error) *error = std::move(reason);
    return false;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
