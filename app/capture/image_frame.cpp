#include "app/capture/image_frame.h"

#include <bit>

namespace tv {

namespace {

// The 8-bit value of the channel under `mask`.
struct Channel {
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t mask)
        : shift(mask ? std::countr_zero(mask) : 0), bits(std::popcount(mask)) {}
    std::uint8_t of(std::uint32_t pixel) const {
        if (bits == 0) return 0;
        std::uint32_t value = (pixel >> shift) & ((1u << bits) - 1);
        if (bits >= 8) return std::uint8_t(value >> (bits - 8));
        return std::uint8_t(value * 255 / ((1u << bits) - 1));
    }
};

std::uint32_t read_pixel(const std::uint8_t* at, int bytes, bool big_endian) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        int byte = big_endian ? i : bytes - 1 - i;
        value = value << 8 | at[byte];
    }
    return value;
}

}  // namespace

Frame frame_from_image(const platform::PixelImage& image) {
    int bytes = image.bits_per_pixel / 8;
    if (image.width <= 0 || image.height <= 0 || !image.data || image.bits_per_pixel % 8 != 0 ||
        bytes < 2 || bytes > 4 || image.bytes_per_line < image.width * bytes) {
        return {};
    }
    Frame frame{std::uint32_t(image.width), std::uint32_t(image.height),
                std::vector<std::uint8_t>(std::size_t(image.width) * image.height * 4)};
    const Channel red(image.red_mask), green(image.green_mask), blue(image.blue_mask);
    std::uint32_t alpha_mask =
        image.depth >= 32 ? ~(image.red_mask | image.green_mask | image.blue_mask) : 0;
    const Channel alpha(alpha_mask);
    bool common = bytes == 4 && !image.big_endian && image.red_mask == 0xFF0000 &&
                  image.green_mask == 0xFF00 && image.blue_mask == 0xFF && alpha_mask == 0;
    std::uint8_t* out = frame.pixels.data();
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.data.get() + std::size_t(y) * image.bytes_per_line;
        if (common) {
            // B, G, R, x in memory: the layout of every 24-bit TrueColor server on x86.
            for (std::int32_t x = 0; x < image.width; ++x, row += 4, out += 4) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
                out[3] = 255;
            }
            continue;
        }
        for (std::int32_t x = 0; x < image.width; ++x, row += bytes, out += 4) {
            std::uint32_t pixel = read_pixel(row, bytes, image.big_endian);
            out[0] = red.of(pixel);
            out[1] = green.of(pixel);
            out[2] = blue.of(pixel);
            out[3] = alpha_mask ? alpha.of(pixel) : 255;
        }
    }
    return frame;
}

}  // namespace tv
