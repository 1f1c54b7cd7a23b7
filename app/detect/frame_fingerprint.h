// The plain fingerprint of a frame: a difference hash over 8 row bands and 9 column bands.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace tv {

// "0x" and 16 lowercase hexadecimal digits: bit 8·r + c is set when band (r, c) is darker than
// band (r, c + 1), brightness being 299·red + 587·green + 114·blue over the band's mean. One
// pass over the pixels in integers; the text is the only allocation. For frames of at least
// 1 × 1 whose buffer holds width × height × 4 bytes.
std::string frame_fingerprint(std::span<const std::uint8_t> pixels, std::uint32_t width,
                              std::uint32_t height);

// "0x" and the value as 16 lowercase hexadecimal digits.
std::string hex64(std::uint64_t value);

}  // namespace tv
