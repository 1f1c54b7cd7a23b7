// "web-state.json" as found on disk: read into the bundle state or refused; a state read is
// written and reads back the same.
#include <cstddef>
#include <cstdint>

#include "app/updates/web_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto state = tv::parse_web_state({reinterpret_cast<const char*>(data), size});
    if (!state) return 0;
    auto text = tv::serialize_web_state(*state);
    if (!text) return 0;
    auto again = tv::parse_web_state(*text);
    if (!again || *again != *state) __builtin_trap();
    return 0;
}
