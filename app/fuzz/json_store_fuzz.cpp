// A store part as a user may leave it: read and merged over the part's default, then written
// pretty as the store writes it.
#include <cstddef>
#include <cstdint>

#include "app/shell/json_reader.h"
#include "app/shell/json_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = tv::parse_json({reinterpret_cast<const char*>(data), size});
    if (!value) return 0;
    tv::Json merged = tv::Json::parse(R"({"engines":[],"nested":{"a":1,"b":{"c":[2]}}})");
    tv::json_deep_merge(merged, *value);
    (void)merged.dump(2);
    return 0;
}
