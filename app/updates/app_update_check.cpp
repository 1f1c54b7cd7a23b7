#include "app/updates/app_update_check.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "app/updates/update_json.h"

namespace tv {

using Json = nlohmann::json;

namespace {

// Unicode white space (the White_Space property).
bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The code point of `bytes` when they are exactly one well-formed sequence of up to 3 bytes.
std::optional<char32_t> decode(std::string_view bytes) {
    auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    switch (bytes.size()) {
        case 1:
            return b(0) < 0x80 ? std::optional<char32_t>(b(0)) : std::nullopt;
        case 2:
            if ((b(0) & 0xE0) != 0xC0 || (b(1) & 0xC0) != 0x80) return std::nullopt;
            return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
        case 3:
            if ((b(0) & 0xF0) != 0xE0 || (b(1) & 0xC0) != 0x80 || (b(2) & 0xC0) != 0x80) {
                return std::nullopt;
            }
            return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
        default:
            return std::nullopt;
    }
}

bool trim_front(std::string_view& text) {
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        auto c = decode(text.substr(0, length));
        if (c && is_white_space(*c)) {
            text.remove_prefix(length);
            return true;
        }
    }
    return false;
}

bool trim_back(std::string_view& text) {
    for (std::size_t length = 1; length <= 3 && length <= text.size(); ++length) {
        auto c = decode(text.substr(text.size() - length));
        if (c && is_white_space(*c)) {
            text.remove_suffix(length);
            return true;
        }
    }
    return false;
}

std::uint32_t version_piece(std::string_view piece) {
    while (trim_front(piece)) {
    }
    while (trim_back(piece)) {
    }
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return 0;
    std::uint64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) return 0;
    }
    return static_cast<std::uint32_t>(value);
}

std::vector<std::uint32_t> version_pieces(std::string_view version) {
    std::vector<std::uint32_t> pieces;
    for (std::size_t start = 0;;) {
        std::size_t end = version.find('.', start);
        pieces.push_back(version_piece(version.substr(start, end - start)));
        if (end == std::string_view::npos) return pieces;
        start = end + 1;
    }
}

// The size times 1000 as an unsigned 64-bit integer: fraction dropped, negative and NaN 0,
// too large the largest value.
std::uint64_t size_in_thousandths(const Json& size) {
    double value = size.get<double>() * 1000.0;
    if (std::isnan(value) || value <= 0) return 0;
    if (value >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
    return static_cast<std::uint64_t>(value);
}

Json files_of(const Json& offer) {
    auto package = offer.find("packageFile");
    if (package == offer.end() || !package->is_object()) return nullptr;
    auto size = package->find("size");
    if (size == package->end() || !size->is_number()) return nullptr;
    return Json::array({Json{{"size", size_in_thousandths(*size)}}});
}

}  // namespace

std::strong_ordering compare_versions(std::string_view a, std::string_view b) {
    std::vector<std::uint32_t> left = version_pieces(a);
    std::vector<std::uint32_t> right = version_pieces(b);
    for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        std::uint32_t x = i < left.size() ? left[i] : 0;
        std::uint32_t y = i < right.size() ? right[i] : 0;
        if (x != y) return x <=> y;
    }
    return std::strong_ordering::equal;
}

Result<Json> updater_check(std::string_view url, std::string_view app_version,
                           const UpdateSettings& settings) {
    auto allowed = update_url_allowed(url, settings);
    if (!allowed) return std::move(allowed).error();
    http_request_query(*allowed, {{"currentVersion", std::string(app_version)}});
    auto answer =
        fetch_update_offer(update_request(std::move(*allowed), settings, settings.check_timeout),
                           {"更新检查失败: ", "解析更新信息失败: "});
    if (!answer) return std::move(answer).error();

    const Json not_available = {{"available", false}};
    if (!*answer) return not_available;
    const UpdateOffer& offer = **answer;
    if (offer.version.empty() || offer.download_url.empty()) return not_available;
    if (compare_versions(app_version, offer.version) != std::strong_ordering::less) {
        return not_available;
    }
    auto force = offer.data.find("forceUpdate");
    return Json{
        {"available", true},
        {"version", offer.version},
        {"downloadUrl", offer.download_url},
        {"date", text_member(offer.data, "publishedAt")},
        {"body", text_member(offer.data, "changelog")},
        {"forceUpdate", force != offer.data.end() && force->is_boolean() && force->get<bool>()},
        {"files", files_of(offer.data)}};
}

}  // namespace tv
