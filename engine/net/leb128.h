#pragma once

// Signed LEB128 blocks of the "JQQNNL01" net container.

#include <cstddef>
#include <cstdint>

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr char kLeb128Tag[] = "COMPRESSED_LEB128";

// Reads one signed LEB128 value of at most 10 bytes at `p`, advancing it; false when the input
// ends inside the value or a 10th byte still continues.
bool decode_sleb128(const std::uint8_t*& p, const std::uint8_t* end, std::int64_t& value);

// Finds the payload of the block at `cursor` when its tag is right and its length fits the input
// and can hold `count` values (a byte each at least): the framing alone, values unread.
bool leb128_block_payload(const std::uint8_t* cursor, const std::uint8_t* end, std::size_t count,
                          const std::uint8_t*& payload, const std::uint8_t*& payload_end);

// Reads one block (tag, payload length, exactly `count` values) at `cursor` into `dest`, keeping
// the low 16 or 32 bits of each value, and advances the cursor past it; false on any fault.
bool decode_leb128_block(const std::uint8_t*& cursor, const std::uint8_t* end, std::int16_t* dest,
                         std::size_t count);
bool decode_leb128_block(const std::uint8_t*& cursor, const std::uint8_t* end, std::int32_t* dest,
                         std::size_t count);

}  // namespace JQ_TIER_NS
}  // namespace jq
