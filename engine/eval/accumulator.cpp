#include "engine/eval/accumulator.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/eval/kernels.h"
#include "engine/net/aligned.h"

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

constexpr int kCacheBuckets = 6;

// A feature set of one bucket as bits: its board features in the first words, the pool features
// in the last one. As a bit set the features come out ascending, and two sets differ by a few word
// operations; every word holds features of one kind, so a bit's feature is the word's base plus
// its place.
constexpr int kPoolWord = (kBoardFeaturesPerBucket + 63) / 64;
constexpr int kSetWords = (kPoolWord + 8) / 8 * 8;  // whole 64-byte blocks
static_assert(kPoolWord == kSetWords - 1 && 2 * kPoolSideBlock <= 64,
              "the pools fill the last word");
using FeatureSet = std::uint64_t[kSetWords];

struct alignas(64) RefreshEntry {
    std::int16_t values[kMaxWidth];
    std::int32_t psqt[kOutputBuckets];
    FeatureSet features;
    std::int32_t count;  // -1: empty
    std::uint32_t net_generation;
};

struct RefreshCache {
    RefreshEntry entries[2 * kCacheBuckets * 2];  // by perspective, bucket, mirror
};

struct CacheOwner {
    RefreshCache* cache = nullptr;
    ~CacheOwner() { release_refresh_cache(); }
};
thread_local CacheOwner thread_cache;

// The calling thread's entry, creating the cache on first use; null when it cannot be had.
RefreshEntry* cache_entry(int perspective, int bucket, int mirror) {
    if (!thread_cache.cache) {
        auto* cache = static_cast<RefreshCache*>(alloc_aligned_zeroed(sizeof(RefreshCache)));
        if (!cache) return nullptr;
        for (RefreshEntry& e : cache->entries) e.count = -1, e.net_generation = ~0u;
        thread_cache.cache = cache;
    }
    return &thread_cache.cache->entries[(perspective * kCacheBuckets + bucket) * 2 + mirror];
}

// By whole vector stores written out: as a loop the compiler makes a slow string instruction of it.
template <std::size_t... I>
void clear_vectors(char* bytes, std::index_sequence<I...>) {
    const auto zero = simd::Vec::set1_32(0);
    (simd::Vec::store(bytes + I * simd::Vec::kBytes, zero), ...);
}
void clear(FeatureSet& set) {
    clear_vectors(reinterpret_cast<char*>(set),
                  std::make_index_sequence<sizeof set / simd::Vec::kBytes>{});
}

// values = src_values + the rows of `add` - the rows of `sub`, and psqt likewise (in place when
// the sources are the destinations). Flattened: as calls, the kernels cost a tenth of an update.
[[gnu::flatten]] void apply_rows(const QnnNet& net, std::int16_t* values,
                                 const std::int16_t* src_values, std::int32_t* psqt,
                                 const std::int32_t* src_psqt, const std::uint16_t* add, int n_add,
                                 const std::uint16_t* sub, int n_sub) {
    simd::accumulate<simd::Vec>(values, src_values, net.feature_weights, net.width, add, n_add, sub,
                                n_sub);

    static_assert(kOutputBuckets == 16);
    simd::accumulate_psqt<simd::Vec>(psqt, src_psqt, net.psqt_weights, add, n_add, sub, n_sub);
}

// values = biases + the rows of the features, psqt = their PSQT rows.
void sum_features(const QnnNet& net, const std::uint16_t* features, int count, std::int16_t* values,
                  std::int32_t* psqt) {
    static constexpr std::int32_t kZero[kOutputBuckets] = {};
    apply_rows(net, values, net.feature_biases, psqt, kZero, features, count, nullptr, 0);
}

// The sums of the feature set `now` (of `count` features) into the cache entry and the outputs;
// `sorted` is room for the set's features in ascending order.
void refresh_set(int perspective, int bucket, int mirror, const FeatureSet& now, int count,
                 std::uint16_t* sorted, std::int16_t* values, std::int32_t* psqt) {
    const QnnNet& net = qnn_net;
    // The feature of bit 0 of each word.
    const int board_base = kBoardFeaturesPerBucket * bucket;
    auto word_base = [&](int w) {
        return w == kPoolWord ? net.pool_feature_base : board_base + 64 * w;
    };
    auto append = [](std::uint16_t* out, int n, std::uint64_t bits, int base) {
        for (; bits; bits &= bits - 1) out[n++] = std::uint16_t(base + std::countr_zero(bits));
        return n;
    };
    // Summed from the biases, the rows are read in ascending order; a difference needs no order.
    auto sum_sorted = [&](std::int16_t* to_values, std::int32_t* to_psqt) {
        int n = 0;
        for (int w = 0; w < kSetWords; ++w) n = append(sorted, n, now[w], word_base(w));
        sum_features(net, sorted, n, to_values, to_psqt);
    };

    RefreshEntry* e = cache_entry(perspective, bucket, mirror);
    if (!e) return sum_sorted(values, psqt);

    const std::uint32_t generation = net.net_generation.load(std::memory_order_relaxed);
    if (e->net_generation != generation) e->count = -1, e->net_generation = generation;

    std::uint16_t added[kMaxActiveFeatures], removed[kMaxActiveFeatures];
    int n_add = 0, n_sub = 0;
    if (e->count >= 0) {
        for (int w = 0; w < kSetWords && n_add + n_sub <= count; ++w) {
            n_add = append(added, n_add, now[w] & ~e->features[w], word_base(w));
            n_sub = append(removed, n_sub, e->features[w] & ~now[w], word_base(w));
        }
    }
    // Wrapping sums come out the same in any order, so a difference larger than the set itself
    // is summed from the biases instead.
    if (e->count < 0 || n_add + n_sub > count) {
        sum_sorted(e->values, e->psqt);
    } else if (n_add + n_sub) {
        apply_rows(net, e->values, e->values, e->psqt, e->psqt, added, n_add, removed, n_sub);
    }
    std::copy_n(now, kSetWords, e->features);
    e->count = count;
    std::copy_n(e->values, net.width, values);
    std::copy_n(e->psqt, kOutputBuckets, psqt);
}

// The pool features of a position from `perspective`, as the bits of their word.
std::uint64_t pool_bits(const Position& pos, int perspective) {
    std::uint64_t bits = 0;
    for (int side = 0; side < 2; ++side) {
        const int block = side == perspective ? 0 : kPoolSideBlock;
        for (int i = 0; i < IDENTITY_COUNT; ++i)
            bits |= ((std::uint64_t{1} << pos.pool[side][i]) - 1) << (block + kPoolGroupOffset[i]);
    }
    return bits;
}

// A piece's bit in the board features from a perspective (board_feature of bucket 0), as a part
// by piece code and a part by square.
struct PieceBits {
    std::int16_t by_code[2][32];
    std::int16_t by_square[2][2][90];  // by perspective and mirror
};
const PieceBits kPieceBits = [] {
    PieceBits t{};
    for (int p = 0; p < 2; ++p) {
        const int king = make_piece(p, KING);
        for (int side = 0; side < 2; ++side)
            for (int type = KING; type <= FACE_DOWN; ++type) {
                const int code = make_piece(side, type);
                t.by_code[p][code] =
                    std::int16_t(board_feature(p, 0, 0, code, 0) - board_feature(p, 0, 0, king, 0));
            }
        for (int m = 0; m < 2; ++m)
            for (int sq = 0; sq < 90; ++sq)
                t.by_square[p][m][sq] = std::int16_t(board_feature(p, 0, m, king, sq));
    }
    return t;
}();

// Both perspectives' feature sets of a position.
void position_sets(const Position& pos, const int mirror[2], FeatureSet sets[2]) {
    clear(sets[0]);
    clear(sets[1]);
    const std::int16_t* by_square[2] = {kPieceBits.by_square[0][mirror[0]],
                                        kPieceBits.by_square[1][mirror[1]]};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < pos.piece_count[side]; ++i) {
            const int sq = pos.piece_list[side][i], code = pos.board[sq];
            for (int p = 0; p < 2; ++p) {
                const int bit = kPieceBits.by_code[p][code] + by_square[p][sq];
                sets[p][bit >> 6] |= std::uint64_t{1} << (bit & 63);
            }
        }
    for (int p = 0; p < 2; ++p) sets[p][kPoolWord] = pool_bits(pos, p);
}

}  // namespace

void release_refresh_cache() {
    std::free(thread_cache.cache);
    thread_cache.cache = nullptr;
}

void refresh_from_cache(int perspective, int bucket, int mirror, std::uint16_t* features, int count,
                        std::int16_t* values, std::int32_t* psqt) {
    const int board_base = kBoardFeaturesPerBucket * bucket, pool_base = qnn_net.pool_feature_base;
    // The word of the pool features is gathered in a register: set bit by bit in memory it
    // would be one long chain of dependent stores.
    alignas(64) FeatureSet now;
    clear(now);
    std::uint64_t last_word = 0;
    for (int k = 0; k < count; ++k) {
        const int f = features[k];
        if (f >= pool_base) {
            last_word |= std::uint64_t{1} << (f - pool_base);
        } else {
            const int bit = f - board_base;
            now[bit >> 6] |= std::uint64_t{1} << (bit & 63);
        }
    }
    now[kPoolWord] = last_word;
    refresh_set(perspective, bucket, mirror, now, count, features, values, psqt);
}

void accumulator_refresh(const Position& pos, Accumulator& acc) {
    const QnnNet& net = qnn_net;
    acc.material = net_material(pos);
    acc.plies_since_capture = saturate16(pos.plies_since_capture);
    acc.piece_count = std::int8_t(pos.piece_count[0] + pos.piece_count[1]);
    acc.face_down_count = std::int8_t(pos.facedown_count[0] + pos.facedown_count[1]);
    int bucket[2], mirror[2];
    for (int p = 0; p < 2; ++p) {
        bucket[p] = king_bucket(net, p, pos.king_square[p]);
        mirror[p] = king_mirror(net, p, pos.king_square[p]);
        acc.king_bucket[p] = std::uint8_t(bucket[p]);
        acc.king_mirror[p] = std::uint8_t(mirror[p]);
    }
    alignas(64) FeatureSet sets[2];
    position_sets(pos, mirror, sets);
    for (int p = 0; p < 2; ++p) {
        const int count =
            pos.piece_count[0] + pos.piece_count[1] + std::popcount(sets[p][kPoolWord]);
        std::uint16_t sorted[kMaxActiveFeatures];
        refresh_set(p, bucket[p], mirror[p], sets[p], count, sorted, acc.values[p], acc.psqt[p]);
    }
}

void accumulator_update(const Accumulator& parent, Accumulator& acc, const FeatureDelta& delta) {
    const QnnNet& net = qnn_net;
    if (!delta.valid) {
        for (int p = 0; p < 2; ++p) std::copy_n(parent.values[p], net.width, acc.values[p]);
        std::memcpy(acc.psqt, parent.psqt, sizeof acc.psqt);
        acc.material = parent.material;
        acc.plies_since_capture = saturate16(parent.plies_since_capture + 1);
        acc.piece_count = parent.piece_count;
        acc.face_down_count = parent.face_down_count;
        std::memcpy(acc.king_bucket, parent.king_bucket, 2);
        std::memcpy(acc.king_mirror, parent.king_mirror, 2);
        return;
    }
    for (int p = 0; p < 2; ++p) {
        if (delta.refresh[p]) {
            std::uint16_t features[kMaxActiveFeatures];
            std::copy_n(delta.list[p], delta.list_count[p], features);
            refresh_from_cache(p, delta.king_bucket[p], delta.king_mirror[p], features,
                               delta.list_count[p], acc.values[p], acc.psqt[p]);
        } else {
            apply_rows(net, acc.values[p], parent.values[p], acc.psqt[p], parent.psqt[p],
                       &delta.added[p], delta.added_count, delta.removed[p], delta.removed_count);
        }
    }
    acc.material = saturate16(parent.material + delta.material_delta);
    acc.plies_since_capture = delta.plies_since_capture;
    acc.piece_count = std::int8_t(delta.piece_count);
    acc.face_down_count = std::int8_t(delta.face_down_count);
    std::memcpy(acc.king_bucket, delta.king_bucket, 2);
    std::memcpy(acc.king_mirror, delta.king_mirror, 2);
}

void ensure_accumulator(EvalStack& stack, const Position& pos, int ply) {
    if (stack.acc_state[ply] & 1) return;
    const bool net = qnn_net.net_loaded;
    int current = ply - 1;
    while (current >= 0 && !(stack.acc_state[current] & 1)) --current;
    if (current >= 0) {
        int j = current + 1;
        for (; j <= ply; ++j) {
            const PlyDelta& slot = stack.ply_deltas[j];
            if (!(slot.delta_valid & 0x80) || slot.refresh_required) break;
            if (net)
                accumulator_update(stack.accumulators[j - 1], stack.accumulators[j], slot.delta);
            stack.acc_state[j] |= 1;
        }
        if (j > ply) return;
    }
    if (net) accumulator_refresh(pos, stack.accumulators[ply]);
    stack.acc_state[ply] |= 1;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
