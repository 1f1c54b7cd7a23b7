#include "app/engine_host/engine_info.h"

#include <algorithm>
#include <charconv>

#include "app/shell/unicode_space.h"

namespace tv {

namespace {

// The pieces of `text` between the non-overlapping occurrences of `pattern`.
std::vector<std::string_view> split_at(std::string_view text, std::string_view pattern) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(pattern, start)) != std::string_view::npos;) {
        pieces.push_back(text.substr(start, at - start));
        start = at + pattern.size();
    }
    pieces.push_back(text.substr(start));
    return pieces;
}

std::optional<std::string_view> first_word(std::string_view text) {
    auto words = split_unicode_space(text);
    if (words.empty()) return std::nullopt;
    return words.front();
}

// An optional sign and one or more decimal digits, within the signed 64-bit range.
std::optional<std::int64_t> parse_int64(std::string_view word) {
    std::string_view digits = word;
    if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::string_view number = word[0] == '+' ? digits : word;
    std::int64_t value;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return value;
}

// The number after the first `pattern` of `rest`, up to the next one.
std::optional<std::int64_t> bound(std::string_view rest, std::string_view pattern) {
    auto pieces = split_at(rest, pattern);
    if (pieces.size() < 2) return std::nullopt;
    auto word = first_word(pieces[1]);
    return word ? parse_int64(*word) : std::nullopt;
}

std::optional<std::string> default_of(std::string_view rest) {
    constexpr std::string_view kDefault = " default ";
    std::size_t at = rest.find(kDefault);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = rest.substr(at + kDefault.size());
    std::size_t cut = value.size();
    for (std::string_view stop : {" min ", " max ", " var "}) cut = std::min(cut, value.find(stop));
    value = trim_unicode_space(value.substr(0, cut));
    if (value.empty()) return std::nullopt;
    return std::string(value);
}

std::optional<EngineOption> parse_option(std::string_view rest) {
    constexpr std::string_view kType = " type ";
    std::size_t at = rest.find(kType);
    if (at == std::string_view::npos) return std::nullopt;
    EngineOption option;
    option.param_name = rest.substr(0, at);
    std::string_view after = rest.substr(at + kType.size());
    std::size_t blank = after.find(' ');
    option.type = after.substr(0, blank);
    // Every further search is on what follows the type, never inside the name.
    std::string_view tail = blank == std::string_view::npos ? "" : after.substr(blank);
    option.default_value = default_of(tail);
    option.min = bound(tail, " min ");
    option.max = bound(tail, " max ");
    option.options = split_option_vars(tail);
    return option;
}

}  // namespace

std::vector<std::string> split_option_vars(std::string_view rest) {
    std::vector<std::string> values;
    auto pieces = split_at(rest, " var ");
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        if (auto word = first_word(pieces[i])) values.emplace_back(*word);
    }
    return values;
}

EngineInfo parse_engine_info(const std::vector<std::string>& lines) {
    EngineInfo info;
    for (std::string_view line : lines) {
        if (line.starts_with("id name ")) {
            info.name = std::string(line.substr(8));
        } else if (line.starts_with("id author ")) {
            info.author = std::string(line.substr(10));
        } else if (line.starts_with("option name ")) {
            if (auto option = parse_option(line.substr(12))) info.options.push_back(*option);
        }
    }
    return info;
}

Json serialize_engine_option(const EngineOption& option) {
    auto or_null = [](const auto& value) { return value ? Json(*value) : Json(nullptr); };
    return Json{{"default", or_null(option.default_value)},
                {"max", or_null(option.max)},
                {"min", or_null(option.min)},
                {"options", option.options},
                {"paramName", option.param_name},
                {"type", option.type}};
}

}  // namespace tv
