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

std::int64_t lenient_int64(const Json& options, std::string_view key, std::int64_t fallback) {
    const Json* value = member(options, key);
    if (!value) return fallback;
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        return number <= std::uint64_t(std::numeric_limits<std::int64_t>::max())
                   ? std::int64_t(number)
                   : fallback;
    }
    return value->is_number_integer() ? value->get<std::int64_t>() : fallback;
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
