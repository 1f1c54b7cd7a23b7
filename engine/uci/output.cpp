#include "engine/uci/output.h"

#include <iostream>
#include <mutex>

namespace jq {
inline namespace JQ_TIER_NS {

namespace {
std::mutex output_mutex;
}

void uci_println(std::string_view line) {
    std::lock_guard lock(output_mutex);
    std::cout << line << '\n' << std::flush;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
