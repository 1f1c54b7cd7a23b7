#include "app/automation/utf8_text.h"

#include <locale.h>
#include <wctype.h>

#include "app/shell/json_reader.h"

namespace tv {

std::vector<char32_t> utf8_scalars(std::string_view text) {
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

std::string unicode_lower(std::string_view text) {
    // The C.UTF-8 locale carries the Unicode case mapping whatever the user's locale is.
    static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
    std::string lower;
    for (char32_t c : utf8_scalars(text)) {
        append_utf8(lower, unicode ? char32_t(towlower_l(wint_t(c), unicode)) : c);
    }
    return lower;
}

}  // namespace tv
