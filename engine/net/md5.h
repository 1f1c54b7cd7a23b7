#pragma once

// MD5 (RFC 1321), for the digest that identifies a net's raw image.

#include <cstddef>
#include <cstdint>
#include <string>

namespace jq {
inline namespace JQ_TIER_NS {

// The digest of `size` bytes as 32 lower-case hexadecimal digits.
std::string md5_hex(const std::uint8_t* data, std::size_t size);

}  // namespace JQ_TIER_NS
}  // namespace jq
