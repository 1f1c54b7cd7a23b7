// Compressed net files: the decoder gives a checked image or a reason, never more memory than
// the format's size limit allows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/fuzz/long_net_input.h"
#include "engine/net/net_compressed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (needlessly_long(data, size)) return 0;
    std::vector<std::uint8_t> image;
    std::string error;
    if (!jq::decode_compressed_net(data, size, image, &error) && error.empty()) __builtin_trap();
    return 0;
}
