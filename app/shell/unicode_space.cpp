#include "app/shell/unicode_space.h"

#include <array>

namespace tv {

namespace {

// The multi-byte white-space characters in UTF-8; the one-byte ones are tab to carriage return
// and the blank.
constexpr std::array<std::string_view, 19> kWideSpaces = {
    "\u0085", "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003",
    "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
    "\u2028", "\u2029", "\u202F", "\u205F", "\u3000"};

bool ascii_space(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the white-space character that ends `text`, or 0.
std::size_t unicode_space_before(std::string_view text) {
    if (text.empty()) return 0;
    if (ascii_space(text.back())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (text.ends_with(space)) return space.size();
    }
    return 0;
}

}  // namespace

std::size_t unicode_space_at(std::string_view text) {
    if (text.empty()) return 0;
    if (ascii_space(text.front())) return 1;
    for (std::string_view space : kWideSpaces) {
        if (text.starts_with(space)) return space.size();
    }
    return 0;
}

std::string_view trim_unicode_space_end(std::string_view text) {
    while (std::size_t n = unicode_space_before(text)) text.remove_suffix(n);
    return text;
}

std::string_view trim_unicode_space(std::string_view text) {
    while (std::size_t n = unicode_space_at(text)) text.remove_prefix(n);
    return trim_unicode_space_end(text);
}

std::vector<std::string_view> split_unicode_space(std::string_view text) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0, at = 0;
    while (at < text.size()) {
        std::size_t n = unicode_space_at(text.substr(at));
        if (n == 0) {
            ++at;
            continue;
        }
        if (at > start) pieces.push_back(text.substr(start, at - start));
        at += n;
        start = at;
    }
    if (at > start) pieces.push_back(text.substr(start, at - start));
    return pieces;
}

}  // namespace tv
