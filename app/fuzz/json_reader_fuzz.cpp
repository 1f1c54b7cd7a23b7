// The strict JSON reader of user files (scheme files, the preset manifest, files the interface
// reads, the store's parts): a value read is written compactly and reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/shell/compact_json.h"
#include "app/shell/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = tv::parse_json({reinterpret_cast<const char*>(data), size});
    if (!value) return 0;
    auto again = tv::parse_json(tv::compact_json(*value));
    if (!again || *again != *value) __builtin_trap();
    return 0;
}
