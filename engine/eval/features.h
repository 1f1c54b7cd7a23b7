#pragma once

// The net's input features: what a position looks like from each side's point of view, and what
// one move changes in that picture.

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/net/net_format.h"
#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int kBoardFeaturesPerBucket = 1440;  // 16 planes of 90 squares
inline constexpr int kMaxActiveFeatures = 64;         // 32 pieces and 30 pool features fit
inline constexpr int kPoolGroupOffset[IDENTITY_COUNT] = {0, 2, 4, 6, 8, 10};
inline constexpr int kPoolSideBlock = 15;

// Material weights of the net's scaling, by identity index (rook .. pawn).
inline constexpr int kNetMaterial[IDENTITY_COUNT] = {943, 438, 168, 190, 491, 101};

// What one move changes in the features and scalar inputs; filled before the move is made. A
// null move is the all-zero record.
struct FeatureDelta {
    std::uint8_t valid;
    std::uint8_t refresh[2];  // per perspective: `list` replaces added / removed
    std::uint8_t added_count;
    std::uint8_t removed_count;
    std::uint16_t added[2];
    std::uint16_t removed[2][3];  // the mover before; the captured piece; the revealed identity
    std::uint8_t list_count[2];
    std::uint16_t list[2][kMaxActiveFeatures];  // the whole feature set after the move
    std::int16_t material_delta;
    std::int16_t plies_since_capture;
    std::uint8_t piece_count;
    std::uint8_t face_down_count;
    std::uint8_t king_bucket[2];
    std::uint8_t king_mirror[2];
};

inline std::int16_t saturate16(std::int64_t v) {
    return std::int16_t(std::clamp<std::int64_t>(v, INT16_MIN, INT16_MAX));
}

// Index 0..8 of a king square within its side's palace, ranks counted from that side's back
// rank. A king outside its palace (a FEN allows it) counts as on the nearest palace square.
inline int palace_index(int side, int king_sq) {
    const int rank = side == RED ? rank_of(king_sq) : 9 - rank_of(king_sq);
    return 3 * std::clamp(rank, 0, 2) + std::clamp(file_of(king_sq) - 3, 0, 2);
}

inline int king_bucket(const QnnNet& net, int side, int king_sq) {
    return net.king_bucket_of[palace_index(side, king_sq)];
}
inline int king_mirror(const QnnNet& net, int side, int king_sq) {
    return net.king_mirror_of[palace_index(side, king_sq)];
}

// The feature of a piece code on a square, seen from `perspective` with a bucket and mirror.
inline int board_feature(int perspective, int bucket, int mirror, int code, int sq) {
    // By perspective, mirror and square: the square with ranks counted from the perspective's
    // side and files mirrored.
    static constexpr auto kSeenSquare = [] {
        std::array<std::array<std::array<std::uint8_t, 90>, 2>, 2> table{};
        for (int p = 0; p < 2; ++p)
            for (int m = 0; m < 2; ++m)
                for (int s = 0; s < 90; ++s) {
                    const int rank = p == RED ? s / 9 : 9 - s / 9;
                    const int file = m ? 8 - s % 9 : s % 9;
                    table[p][m][s] = std::uint8_t(9 * rank + file);
                }
        return table;
    }();
    const int plane = piece_type(code) - 1 + (piece_side(code) == perspective ? 0 : 8);
    return kBoardFeaturesPerBucket * bucket + 90 * plane +
           kSeenSquare[perspective][mirror != 0][sq];
}

// The k-th pool feature (k below the count) of a side's hidden identity.
inline int pool_feature(const QnnNet& net, int perspective, int side, int identity, int k) {
    return net.pool_feature_base + (side == perspective ? 0 : kPoolSideBlock) +
           kPoolGroupOffset[identity] + k;
}

// The active features of the position from `perspective`: both piece lists (red's first), then
// both pools. Returns their number.
int active_features(const QnnNet& net, const Position& pos, int perspective, int bucket, int mirror,
                    std::uint16_t* list);

// Net material of the position: pools plus face-up rooks, knights, elephants, advisors and
// cannons on the board, saturated to 16 bits.
std::int16_t net_material(const Position& pos);

}  // namespace JQ_TIER_NS
}  // namespace jq
