// Test support: Brotli streams for hand-made embedded tables.
#pragma once

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace tv::testdata {

inline std::string brotli_compress(std::string_view data) {
    std::string out(BrotliEncoderMaxCompressedSize(data.size()) + 16, '\0');
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                          reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                          reinterpret_cast<std::uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

}  // namespace tv::testdata
