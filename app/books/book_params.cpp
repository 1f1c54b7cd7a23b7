#include "app/books/book_params.h"

namespace tv {

bool is_non_negative_integer(const Json& value) {
    return value.is_number_unsigned() ||
           (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

std::uint64_t non_negative_member_or(const Json& object, std::string_view key,
                                     std::uint64_t fallback) {
    if (!object.is_object()) return fallback;
    auto found = object.find(key);
    if (found == object.end() || !is_non_negative_integer(*found)) return fallback;
    return found->is_number_unsigned() ? found->get<std::uint64_t>()
                                       : static_cast<std::uint64_t>(found->get<std::int64_t>());
}

}  // namespace tv
