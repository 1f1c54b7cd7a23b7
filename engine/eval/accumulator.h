#pragma once

// Per position, the sums of the net's feature rows for both perspectives, computed from scratch
// through a per-thread cache or updated from the parent position's sums move by move.

#include <cstdint>

#include "engine/eval/features.h"
#include "engine/net/net_format.h"
#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

struct alignas(64) Accumulator {
    std::int16_t values[2][kMaxWidth];  // per perspective; the first W entries are meaningful
    std::int32_t psqt[2][kOutputBuckets];
    std::int16_t material;
    std::int16_t plies_since_capture;
    std::int8_t piece_count;      // both sides
    std::int8_t face_down_count;  // both sides
    std::uint8_t king_bucket[2];
    std::uint8_t king_mirror[2];
};

// Computes `acc` from the position under the active net.
void accumulator_refresh(const Position& pos, Accumulator& acc);

// Computes `acc` from its parent's and the move between them (a null move when !delta.valid).
void accumulator_update(const Accumulator& parent, Accumulator& acc, const FeatureDelta& delta);

// The sums of `features` (reordered here in place) from `perspective` with a king bucket and
// mirror, into one perspective's `values` (W entries) and `psqt` (16). The features are distinct
// board features of that bucket and pool features. Adds and subtracts only what differs from the
// last set that the calling thread computed for the same perspective, bucket and mirror under the
// same net, or sums from the biases when that is less.
void refresh_from_cache(int perspective, int bucket, int mirror, std::uint16_t* features, int count,
                        std::int16_t* values, std::int32_t* psqt);

// Frees the calling thread's refresh cache; it runs by itself when the thread ends.
void release_refresh_cache();

inline constexpr int kEvalPlies = 130;

// The move into a search ply, for bringing that ply's accumulator up to date.
struct PlyDelta {
    std::uint8_t delta_valid;       // top bit set: `delta` holds the move into this ply
    std::uint8_t refresh_required;  // non-zero forbids using `delta`
    FeatureDelta delta;
};
static_assert(sizeof(PlyDelta) == 292);

// A search thread's accumulators along its current line. A new stack wants every delta_valid
// 0xFF, every refresh_required 0 and every acc_state 0.
struct EvalStack {
    Accumulator accumulators[kEvalPlies];
    std::uint8_t acc_state[kEvalPlies];  // bit 0: accumulators[ply] is current
    PlyDelta ply_deltas[kEvalPlies];
};

// Makes accumulators[ply] current for `pos`, the position at that ply: by updates from the
// nearest earlier current ply while the deltas on the way allow it, else by a refresh. Without a
// net only the plies' marks change.
void ensure_accumulator(EvalStack& stack, const Position& pos, int ply);

}  // namespace JQ_TIER_NS
}  // namespace jq
