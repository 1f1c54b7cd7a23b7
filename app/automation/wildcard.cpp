#include "app/automation/wildcard.h"

#include <cstddef>
#include <vector>

namespace tv {

namespace {

// The scalar values of UTF-8 text; a byte that starts no valid sequence stands for itself as
// U+FFFD, so that it still counts as one character.
std::vector<char32_t> scalars(std::string_view text) {
    std::vector<char32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80         ? 1
                     : (lead >> 5) == 6  ? 2
                     : (lead >> 4) == 14 ? 3
                     : (lead >> 3) == 30 ? 4
                                         : 0;
        char32_t value = length == 1   ? lead
                         : length == 2 ? lead & 0x1F
                         : length == 3 ? lead & 0x0F
                                       : lead & 0x07;
        bool valid = length > 0 && i + length <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            value = value << 6 | (next & 0x3F);
        }
        if (!valid) {
            out.push_back(U'\uFFFD');
            ++i;
            continue;
        }
        out.push_back(value);
        i += length;
    }
    return out;
}

}  // namespace

bool wildcard_match(std::string_view text_bytes, std::string_view pattern_bytes) {
    const std::vector<char32_t> text = scalars(text_bytes), pattern = scalars(pattern_bytes);
    std::size_t t = 0, p = 0;
    // The last star seen and the text position its run currently ends at.
    std::size_t star = pattern.size(), resume = 0;
    while (t < text.size()) {
        if (p < pattern.size() && pattern[p] == U'*') {
            star = p++;
            resume = t;
        } else if (p < pattern.size() && (pattern[p] == U'?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star != pattern.size()) {
            // Let the last star take one more character and try the rest again.
            p = star + 1;
            t = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == U'*') ++p;
    return p == pattern.size();
}

}  // namespace tv
