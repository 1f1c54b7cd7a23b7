#include "app/shell/lenient_json.h"

#include <limits>

namespace tv {

namespace {

const Json* member(const Json& options, std::string_view key) {
    if (!options.is_object()) return nullptr;
    auto found = options.find(key);
    return found == options.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::int64_t> json_int64(const Json& value) {
    if (value.is_number_unsigned()) {
        auto number = value.get<std::uint64_t>();
        if (number > std::uint64_t(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return std::int64_t(number);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    return std::nullopt;
}

std::int64_t lenient_int64(const Json& options, std::string_view key, std::int64_t fallback) {
    const Json* value = member(options, key);
    if (!value) return fallback;
    return json_int64(*value).value_or(fallback);
}

std::uint64_t lenient_uint64(const Json& options, std::string_view key, std::uint64_t fallback) {
    const Json* value = member(options, key);
    if (!value) return fallback;
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer()) {
        auto number = value->get<std::int64_t>();
        return number >= 0 ? std::uint64_t(number) : fallback;
    }
    return fallback;
}

}  // namespace tv
