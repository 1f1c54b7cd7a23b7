#include "app/shell/base64.h"

#include <array>
#include <cstdint>

namespace tv {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 0xFF;
constexpr char kPad = '=';

constexpr std::array<std::uint8_t, 256> kValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(kInvalid);
    for (int i = 0; i < 64; ++i) values[static_cast<unsigned char>(kAlphabet[i])] = i;
    return values;
}();

std::uint8_t value_of(char c) {
    return kValues[static_cast<unsigned char>(c)];
}

AppError invalid_symbol(std::size_t offset, char c) {
    return AppError::bad_request("Invalid symbol " + std::to_string(static_cast<unsigned char>(c)) +
                                 ", offset " + std::to_string(offset) + ".");
}

// The last one to four symbols, with their padding.
Result<void> decode_last_quad(std::string_view text, std::size_t start, std::string& out) {
    std::uint32_t bits = 0;
    std::size_t symbols = 0, padding = 0, first_pad = 0;
    char last = 0;
    for (std::size_t i = start; i < text.size(); ++i) {
        char c = text[i];
        if (c == kPad) {
            if (i - start < 2) return invalid_symbol(i, c);
            if (padding++ == 0) first_pad = i;
            continue;
        }
        if (padding > 0) return invalid_symbol(first_pad, kPad);
        std::uint8_t value = value_of(c);
        if (value == kInvalid) return invalid_symbol(i, c);
        bits |= std::uint32_t(value) << (26 - 6 * symbols);
        ++symbols;
        last = c;
    }
    if (!text.empty() && symbols < 2) {
        return AppError::bad_request("Invalid input length: " + std::to_string(start + symbols));
    }
    if ((symbols + padding) % 4 != 0) return AppError::bad_request("Invalid padding");
    std::size_t bytes = symbols * 6 / 8;
    if (bits & (~0u >> (bytes * 8))) {
        return AppError::bad_request("Invalid last symbol " +
                                     std::to_string(static_cast<unsigned char>(last)) +
                                     ", offset " + std::to_string(start + symbols - 1) + ".");
    }
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>(bits >> (24 - 8 * i)));
    return {};
}

}  // namespace

std::string base64_encode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < n; ++k) {
            group |= std::uint32_t(static_cast<unsigned char>(bytes[i + k])) << (16 - 8 * k);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            out.push_back(k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 0x3F] : kPad);
        }
    }
    return out;
}

Result<std::string> base64_decode(std::string_view text) {
    std::size_t rest = text.size() % 4;
    // A stray last character, such as a line break, is named before anything else.
    if (rest == 1 && text.back() != kPad && value_of(text.back()) == kInvalid) {
        return invalid_symbol(text.size() - 1, text.back());
    }
    // The last quad may hold padding and is decoded on its own.
    std::size_t body = text.size() - rest;
    body = rest == 0 ? (body >= 4 ? body - 4 : 0) : body;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < body; i += 4) {
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            std::uint8_t value = value_of(text[i + k]);
            if (value == kInvalid) return invalid_symbol(i + k, text[i + k]);
            group = (group << 6) | value;
        }
        out.push_back(static_cast<char>(group >> 16));
        out.push_back(static_cast<char>(group >> 8));
        out.push_back(static_cast<char>(group));
    }
    if (auto last = decode_last_quad(text, body, out); !last) return std::move(last).error();
    return out;
}

}  // namespace tv
