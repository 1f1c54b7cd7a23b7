// The arguments of a command call from a page: every declared type is taken out of any JSON
// body or refused with the reader's reason.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/shell/command_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using tv::ArgType;
    static const std::vector<tv::ArgSpec> specs = {
        {"text", ArgType::Text, false},         {"integer", ArgType::Integer, false},
        {"unsigned", ArgType::Unsigned, false}, {"number", ArgType::Number, false},
        {"boolean", ArgType::Boolean, false},   {"value", ArgType::Value, false},
        {"integers", ArgType::Integers, false}, {"texts", ArgType::Texts, false},
        {"values", ArgType::Values, false},     {"bytes", ArgType::Bytes, false},
    };
    tv::Json body = tv::Json::parse(data, data + size, nullptr, false);
    if (body.is_discarded()) {
        (void)tv::extract_args("fuzz", specs, tv::CallBody(tv::Bytes(data, data + size)));
        return 0;
    }
    (void)tv::extract_args("fuzz", specs, tv::CallBody(std::move(body)));
    return 0;
}
