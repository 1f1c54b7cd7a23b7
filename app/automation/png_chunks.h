// PNG chunk filtering ahead of the decoder.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tv {

// The PNG without its empty image-data (IDAT) chunks, which hold nothing of the image, or none
// when it has no such chunk. The decoder copies an IDAT chunk's bytes into a buffer it allocates
// on the first chunk that has any, so an empty first chunk became a copy into a null pointer.
// Bytes past a chunk that runs off the end are kept as they are.
std::optional<std::vector<std::uint8_t>> without_empty_idat(std::span<const std::uint8_t> png);

}  // namespace tv
