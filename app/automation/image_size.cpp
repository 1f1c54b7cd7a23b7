#include "app/automation/image_size.h"

#include <cstdlib>
#include <string_view>

namespace tv {

namespace {

std::uint32_t big_endian(std::span<const std::uint8_t> d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | d[at + i];
    return v;
}

std::uint32_t little_endian(std::span<const std::uint8_t> d, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = v << 8 | d[at + i];
    return v;
}

bool starts_with(std::span<const std::uint8_t> d, std::string_view magic) {
    return d.size() >= magic.size() &&
           std::string_view(reinterpret_cast<const char*>(d.data()), magic.size()) == magic;
}

std::optional<ImageSize> png_size(std::span<const std::uint8_t> d) {
    if (d.size() < 24 || !starts_with(d.subspan(12), "IHDR")) return std::nullopt;
    return ImageSize{big_endian(d, 16, 4), big_endian(d, 20, 4)};
}

std::optional<ImageSize> bmp_size(std::span<const std::uint8_t> d) {
    if (d.size() < 18) return std::nullopt;
    if (little_endian(d, 14, 4) == 12) {  // the old core header: 16-bit sides
        if (d.size() < 22) return std::nullopt;
        return ImageSize{little_endian(d, 18, 2), little_endian(d, 20, 2)};
    }
    if (d.size() < 26) return std::nullopt;
    std::int64_t height = std::int32_t(little_endian(d, 22, 4));
    return ImageSize{std::uint64_t(std::llabs(std::int32_t(little_endian(d, 18, 4)))),
                     std::uint64_t(std::llabs(height))};
}

bool is_start_of_frame(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<ImageSize> jpeg_size(std::span<const std::uint8_t> d) {
    std::size_t at = 2;
    while (at + 1 < d.size()) {
        if (d[at] != 0xFF) return std::nullopt;
        std::uint8_t marker = d[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA || at + 4 > d.size()) return std::nullopt;
        if (is_start_of_frame(marker)) {
            if (at + 9 > d.size()) return std::nullopt;
            return ImageSize{big_endian(d, at + 7, 2), big_endian(d, at + 5, 2)};
        }
        at += 2 + big_endian(d, at + 2, 2);
    }
    return std::nullopt;
}

}  // namespace

std::optional<ImageSize> read_image_size(std::span<const std::uint8_t> data) {
    if (starts_with(data, "\x89PNG\r\n\x1a\n")) return png_size(data);
    if (starts_with(data, "BM")) return bmp_size(data);
    if (starts_with(data, "\xff\xd8")) return jpeg_size(data);
    return std::nullopt;
}

}  // namespace tv
