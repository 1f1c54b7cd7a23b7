#include "engine/net/net_format.h"

#include "engine/net/le_bytes.h"
#include "engine/net/reason.h"

namespace jq {
inline namespace JQ_TIER_NS {

QnnNet qnn_net;

std::uint32_t king_buckets_of_scheme(std::uint32_t scheme) {
    static constexpr std::uint32_t buckets[4] = {1, 3, 2, 6};
    return buckets[scheme];
}

void king_scheme_tables(std::uint32_t scheme, std::int8_t bucket_of[9], std::uint8_t mirror_of[9]) {
    for (int k = 0; k < 9; ++k) {
        int r = k / 3, c = k % 3;
        int bucket = 0;
        switch (scheme) {
            case 1:
                bucket = c;
                break;
            case 2:
                bucket = c == 1;
                break;
            case 3:
                bucket = 2 * r + (c == 1);
                break;
        }
        bucket_of[k] = std::int8_t(bucket);
        mirror_of[k] = (scheme == 2 || scheme == 3) && c == 2;
    }
}

NetHeader read_net_header(const std::uint8_t* data, std::size_t size) {
    auto word = [data](std::size_t offset) { return load_u32le(data + offset); };
    NetHeader h{};
    h.version = word(8);
    h.width = word(12);
    h.feature_count = word(16);
    h.king_scheme = word(20);
    h.bucket_counts[0] = word(24);
    h.bucket_counts[1] = word(28);
    h.l1_size = word(32);
    h.l2_size = word(36);
    if (h.version == 3 && size >= kNetHeaderV3Bytes) {
        h.flags = word(40);
        for (int i = 0; i < 3; ++i) h.reserved[i] = word(44 + 4 * i);
    }
    return h;
}

namespace {

// Places the sections after the header from W, F, H and the layer sizes. A version 3 header may
// carry any layer sizes, so every step is checked: false when a size does not fit in 64 bits.
bool place_sections(NetLayout& l, std::uint64_t l1, std::uint64_t l2, std::uint64_t p,
                    std::uint64_t o) {
    const std::uint64_t w = l.width, f = l.feature_count;
    std::uint64_t l1_block, l2_block, s, stacks;
    if (__builtin_mul_overflow(l1, w, &l1_block) || __builtin_mul_overflow(l2, p, &l2_block) ||
        __builtin_add_overflow(l1_block, l2_block, &s) ||
        __builtin_add_overflow(s, 4 * l1 + 4 * l2 + o + 4, &s) ||
        __builtin_mul_overflow(s, std::uint64_t(kOutputBuckets), &stacks))
        return false;
    l.stack_bytes = s;
    l.biases_offset = l.header_bytes;
    l.weights_offset = l.biases_offset + 2 * w;
    l.psqt_offset = l.weights_offset + 2 * w * f;
    l.stacks_offset = l.psqt_offset + 4 * kOutputBuckets * f;
    return !__builtin_add_overflow(l.stacks_offset, stacks, &l.end_offset);
}

}  // namespace

bool check_net_header(const std::uint8_t* data, std::size_t size, NetLayout& layout,
                      std::string* error) {
    if (size < kNetHeaderV1Bytes || !has_prefix(data, size, kRawNetMagic))
        return fail_with(error, "jqnz: not a JQQNNUE1 net");
    const NetHeader h = read_net_header(data, size);
    if ((h.version != 1 && h.version != 3) || h.king_scheme > 3 ||
        h.bucket_counts[0] != kOutputBuckets || h.bucket_counts[1] != kOutputBuckets ||
        h.width < 32 || h.width > 4096)
        return fail_with(error, "jqnz: unsupported header");

    layout.width = h.width;
    layout.feature_count = h.feature_count;
    layout.king_scheme = h.king_scheme;
    layout.king_buckets = king_buckets_of_scheme(h.king_scheme);
    layout.is_v3 = h.version == 3;
    if (layout.feature_count != layout.king_buckets * 1440 + 30)
        return fail_with(error, "jqnz: feature count mismatch");

    std::uint64_t l1 = 16, l2 = 32, p = 32, o = 32;
    if (layout.is_v3) {
        layout.header_bytes = kNetHeaderV3Bytes;
        if (size < kNetHeaderV3Bytes) return fail_with(error, "jqnz: short header");
        l1 = h.l1_size;
        l2 = h.l2_size;
        o = l2 * (1 + (h.flags & 1));
        p = (2 * l1 + 29) / 32 * 32;
    } else {
        layout.header_bytes = kNetHeaderV1Bytes;
    }
    if (!place_sections(layout, l1, l2, p, o) || size < layout.end_offset)
        return fail_with(error, "jqnz: file too short");
    if (layout.is_v3) {  // bounded by the image size now
        layout.l1_size = std::int32_t(l1);
        layout.l2_size = std::int32_t(l2);
        layout.out_inputs = std::int32_t(o);
        layout.l2_inputs = std::int32_t(p);
    }
    return true;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
