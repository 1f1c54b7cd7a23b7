#pragma once

#include <string_view>

namespace jq {
inline namespace JQ_TIER_NS {

// Writes one reply line and a line end to standard output and flushes it, under the output lock,
// so that lines of the search thread and of the command loop never interleave.
void uci_println(std::string_view line);

}  // namespace JQ_TIER_NS
}  // namespace jq
