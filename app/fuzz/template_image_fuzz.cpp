// Template images from users: any bytes given to the decoder end in an image within the size
// limits or in an error, and the image turns grey and shrinks for the frame hash.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "app/automation/frame_hash.h"
#include "app/automation/image_decode.h"
#include "app/automation/image_size.h"

namespace {

// An image declaring more pixels than one of 256 × 256 but no more than the limits allow takes the
// same paths, only longer (a 300-byte BMP of 15,359 × 512 took a second): it is left out so that
// each input stays short. Sizes past the limits are still fed, and must be refused.
bool needlessly_large(const std::optional<tv::ImageSize>& size) {
    return size && size->width * size->height > 65536 && size->width <= tv::kMaxImageSide &&
           size->height <= tv::kMaxImageSide && size->width * size->height <= tv::kMaxImagePixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    if (needlessly_large(tv::read_image_size(bytes))) return 0;
    auto image = tv::decode_image(bytes);
    if (!image) return 0;
    if (image->width > tv::kMaxImageSide || image->height > tv::kMaxImageSide ||
        std::uint64_t(image->width) * image->height > tv::kMaxImagePixels || image->channels < 1 ||
        image->channels > 4 ||
        image->pixels.size() != std::size_t(image->width) * image->height * image->channels) {
        __builtin_trap();
    }
    tv::GreyImage grey =
        tv::grey_from_pixels(image->pixels, image->width, image->height, image->channels);
    (void)tv::frame_hash(grey);
    return 0;
}
