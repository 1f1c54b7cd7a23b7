#include "engine/net/leb128.h"

#include <cstring>

#include "engine/net/le_bytes.h"

namespace jq {
inline namespace JQ_TIER_NS {

bool decode_sleb128(const std::uint8_t*& p, const std::uint8_t* end, std::int64_t& value) {
    std::uint64_t result = 0;
    unsigned shift = 0;
    for (int i = 0; i < 10; ++i) {
        if (p == end) return false;
        std::uint8_t byte = *p++;
        result |= std::uint64_t(byte & 0x7F) << shift;
        shift += 7;
        if (!(byte & 0x80)) {
            if (shift < 64 && (byte & 0x40)) result |= ~std::uint64_t(0) << shift;
            value = std::int64_t(result);
            return true;
        }
    }
    return false;
}

bool leb128_block_payload(const std::uint8_t* cursor, const std::uint8_t* end, std::size_t count,
                          const std::uint8_t*& payload, const std::uint8_t*& payload_end) {
    constexpr std::size_t tag_bytes = sizeof kLeb128Tag - 1;
    if (std::size_t(end - cursor) < tag_bytes + 4 ||
        std::memcmp(cursor, kLeb128Tag, tag_bytes) != 0)
        return false;
    std::uint32_t length = load_u32le(cursor + tag_bytes);
    payload = cursor + tag_bytes + 4;
    if (length > std::size_t(end - payload) || length < count) return false;
    payload_end = payload + length;
    return true;
}

namespace {

template <typename T>
bool decode_block(const std::uint8_t*& cursor, const std::uint8_t* end, T* dest,
                  std::size_t count) {
    const std::uint8_t *p, *payload_end;
    if (!leb128_block_payload(cursor, end, count, p, payload_end)) return false;
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t value;
        if (!decode_sleb128(p, payload_end, value)) return false;
        dest[i] = T(value);
    }
    if (p != payload_end) return false;
    cursor = payload_end;
    return true;
}

}  // namespace

bool decode_leb128_block(const std::uint8_t*& cursor, const std::uint8_t* end, std::int16_t* dest,
                         std::size_t count) {
    return decode_block(cursor, end, dest, count);
}

bool decode_leb128_block(const std::uint8_t*& cursor, const std::uint8_t* end, std::int32_t* dest,
                         std::size_t count) {
    return decode_block(cursor, end, dest, count);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
