#pragma once

// The raw QNN net image ("JQQNNUE1"): header layout, derived section sizes, and the one active net.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/net/fast_head.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr char kRawNetMagic[] = "JQQNNUE1";
inline constexpr char kBigNetMarker[] = "JQT1THR1";
inline constexpr std::size_t kNetHeaderV1Bytes = 40;
inline constexpr std::size_t kNetHeaderV3Bytes = 56;
inline constexpr int kOutputBuckets = 16;  // PSQT values per feature and layer stacks per net
inline constexpr int kMaxWidth = 1024;     // accumulator capacity
inline constexpr int kMaxLoadedWidth = 512;

// The header of a raw image: the magic, then these little-endian words.
struct NetHeader {
    std::uint32_t version;
    std::uint32_t width;          // W
    std::uint32_t feature_count;  // F
    std::uint32_t king_scheme;
    std::uint32_t bucket_counts[2];  // both must be 16
    std::uint32_t l1_size;           // L1
    std::uint32_t l2_size;           // L2
    std::uint32_t flags;             // version 3 only; bit 0: squared output inputs
    std::uint32_t reserved[3];       // version 3 only
};

// The header fields of an image of `size` bytes (at least 40); the version 3 fields read as 0
// for a version 1 header or when the bytes are missing.
NetHeader read_net_header(const std::uint8_t* data, std::size_t size);

// King buckets of a scheme 0..3: 1, 3, 2, 6.
std::uint32_t king_buckets_of_scheme(std::uint32_t scheme);

// The bucket and the left-right mirror of each palace square k = 3 * rank + (file - 3), counted
// from the king's own back rank, for a scheme 0..3.
void king_scheme_tables(std::uint32_t scheme, std::int8_t bucket_of[9], std::uint8_t mirror_of[9]);

// Where every section of a raw image lies, as computed from its header.
struct NetLayout {
    std::uint32_t width = 0;          // W
    std::uint32_t feature_count = 0;  // F
    std::uint32_t king_scheme = 0;
    std::uint32_t king_buckets = 0;  // B
    bool is_v3 = false;
    std::uint64_t header_bytes = 0;  // H
    std::uint64_t biases_offset = 0;
    std::uint64_t weights_offset = 0;
    std::uint64_t psqt_offset = 0;
    std::uint64_t stacks_offset = 0;
    std::uint64_t end_offset = 0;   // T, the size of a valid image
    std::uint64_t stack_bytes = 0;  // S
    std::int32_t l1_size = 16;      // L1
    std::int32_t l2_size = 32;      // L2
    std::int32_t out_inputs = 32;   // O
    std::int32_t l2_inputs = 32;    // P
};

// Lays out the image of `size` bytes (at least its header must be present) into `layout`. The
// caller presets the four layer sizes to 16, 32, 32, 32; a version 3 header overwrites them.
// On failure stores a "jqnz: " reason in `error` when given and returns false.
bool check_net_header(const std::uint8_t* data, std::size_t size, NetLayout& layout,
                      std::string* error = nullptr);

// What the engine reports about a net file.
struct NetFileInfo {
    char storage[9] = "raw";  // "raw", "JQQNNL01" or "JQQNNZ01"
    std::uint64_t file_bytes = 0;
    std::uint64_t image_bytes = 0;
    double decode_ms = 0;
    char md5[33] = "";  // digest of the raw image, lower-case hexadecimal
};

// The small per-stack parameters of a version 1 net (L1 16, L2 32, P 32, O 32).
struct LayerStackV1 {
    alignas(64) std::int32_t l1_biases[16];
    alignas(64) std::int32_t l2_biases[32];
    alignas(64) std::int8_t l2_weights[32 * 32];
    alignas(64) std::int8_t out_weights[32];
    std::int32_t out_bias;
};

// The same for version 3 nets, sized for the largest shape (L1 32, L2 64, P 64, O 128).
struct LayerStackV3 {
    alignas(64) std::int32_t l1_biases[32];
    alignas(64) std::int32_t l2_biases[64];
    alignas(64) std::int8_t l2_weights[4096];
    alignas(64) std::int8_t out_weights[128];
    std::int32_t out_bias;
};

// The engine's one active net. Written only by load_net (and net_loaded cleared when a net is
// unloaded), read without locks by the evaluation while no load runs. The three weight buffers
// live until the next load replaces them or the process ends.
struct QnnNet {
    std::int32_t width = 0;              // W
    std::int32_t pool_feature_base = 0;  // B * 1440
    std::int8_t king_bucket_of[9] = {};
    std::uint8_t king_mirror_of[9] = {};
    alignas(64) std::int16_t feature_biases[kMaxWidth] = {};
    std::int16_t* feature_weights = nullptr;  // [F][W], from alloc_aligned_zeroed
    std::int32_t* psqt_weights = nullptr;     // [F][16], from alloc_aligned_zeroed
    std::int8_t* l1_weights = nullptr;        // 16 stacks of L1 * W bytes, 64-byte aligned
    LayerStackV1 stacks_v1[kOutputBuckets] = {};
    LayerStackV3 stacks_v3[kOutputBuckets] = {};
    std::int32_t l1_size = 16;
    std::int32_t stack_kind = 0;      // 0 version 1; 8 + sq2 + 2 * (L1 == 32) + 4 * (L2 == 64)
    std::int32_t fast_head_size = 0;  // 0, or the L1 of the prepared fast heads
    FastHead fast_heads[kOutputBuckets] = {};
    std::atomic<std::uint32_t> net_generation{0};
    bool net_loaded = false;      // a usable net is active
    bool net_info_valid = false;  // active_info belongs to an accepted net
    NetFileInfo active_info;
    NetFileInfo pending_info;
};

extern QnnNet qnn_net;

}  // namespace JQ_TIER_NS
}  // namespace jq
