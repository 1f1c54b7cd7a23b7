#include "app/shell/base64.h"

#include <array>

namespace tv {

namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int, 256> kValues = [] {
    std::array<int, 256> values{};
    values.fill(-1);
    for (std::size_t i = 0; i < kAlphabet.size(); ++i) values[std::uint8_t(kAlphabet[i])] = int(i);
    return values;
}();

AppError invalid_symbol(const char* what, unsigned char byte, std::size_t offset) {
    return AppError::bad_request(std::string(what) + std::to_string(byte) + ", offset " +
                                 std::to_string(offset) + ".");
}

}  // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= std::uint32_t(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= bytes[i + 2];
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += i + 1 < bytes.size() ? kAlphabet[group >> 6 & 63] : '=';
        text += i + 2 < bytes.size() ? kAlphabet[group & 63] : '=';
    }
    return text;
}

Result<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
    // The symbols before the padding; a symbol after a "=" counts as misplaced padding.
    std::size_t symbols = text.find('=');
    if (symbols == std::string_view::npos) symbols = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (i >= symbols && byte != '=') return invalid_symbol("Invalid symbol ", '=', symbols);
        if (i < symbols && kValues[byte] < 0) return invalid_symbol("Invalid symbol ", byte, i);
    }
    if (symbols % 4 == 1) {
        return AppError::bad_request("Invalid input length: " + std::to_string(symbols));
    }
    std::size_t padding = text.size() - symbols;
    if (padding != (4 - symbols % 4) % 4) return AppError::bad_request("Invalid padding");
    std::vector<std::uint8_t> bytes;
    bytes.reserve(symbols * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (std::size_t i = 0; i < symbols; ++i) {
        buffer = buffer << 6 | std::uint32_t(kValues[std::uint8_t(text[i])]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(std::uint8_t(buffer >> bits));
        }
    }
    if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) {
        return invalid_symbol("Invalid last symbol ", static_cast<unsigned char>(text[symbols - 1]),
                              symbols - 1);
    }
    return bytes;
}

}  // namespace tv
