#include "app/automation/wildcard.h"

#include "app/automation/utf8_text.h"

#include <cstddef>
#include <vector>

namespace tv {

bool wildcard_match(std::string_view text_bytes, std::string_view pattern_bytes) {
    const std::vector<char32_t> text = utf8_scalars(text_bytes),
                                pattern = utf8_scalars(pattern_bytes);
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
