// A PNG's chunks checked and filtered ahead of the decoder, which trusts the lengths they state.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "app/shell/app_error.h"

namespace tv {

inline constexpr const char* kPngChunkPastEnd = "PNG chunk runs past the end of the file";

// The PNG as the decoder should see it, without its empty image-data (IDAT) chunks, which hold
// nothing of the image: the decoder copies each IDAT chunk into a buffer it allocates on the first
// chunk that has bytes, so an empty first one was a copy into a null pointer. A chunk before the
// end chunk (IEND) that runs past the end of the data is refused (kPngChunkPastEnd): the decoder
// would fail on it anyway, but first allocate what an image-data chunk states, up to 2 GB for a
// file of a hundred bytes. What follows IEND, or a chunk header cut short, is kept as it is.
Result<std::vector<std::uint8_t>> png_for_decoder(std::span<const std::uint8_t> png);

}  // namespace tv
