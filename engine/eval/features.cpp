#include "engine/eval/features.h"

#include <cstring>

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

// Appends the pool features of both sides, red's first.
int append_pool_features(const QnnNet& net, const Position& pos, int perspective,
                         std::uint16_t* list, int n) {
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < IDENTITY_COUNT; ++i)
            for (int k = 0; k < pos.pool[side][i]; ++k)
                list[n++] = std::uint16_t(pool_feature(net, perspective, side, i, k));
    return n;
}

bool counts_as_material(int type) {
    return type >= ROOK && type <= CANNON;
}

}  // namespace

int active_features(const QnnNet& net, const Position& pos, int perspective, int bucket, int mirror,
                    std::uint16_t* list) {
    int n = 0;
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < pos.piece_count[side]; ++i) {
            const int sq = pos.piece_list[side][i];
            list[n++] =
                std::uint16_t(board_feature(perspective, bucket, mirror, pos.board[sq], sq));
        }
    return append_pool_features(net, pos, perspective, list, n);
}

std::int16_t net_material(const Position& pos) {
    int sum = 0;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < IDENTITY_COUNT; ++i) sum += pos.pool[side][i] * kNetMaterial[i];
        for (int i = 0; i < pos.piece_count[side]; ++i) {
            const int type = piece_type(pos.board[pos.piece_list[side][i]]);
            if (counts_as_material(type)) sum += kNetMaterial[type - ROOK];
        }
    }
    return saturate16(sum);
}

// A reveal's move carries the identity that the face-down mover turns out to have.
void Position::feature_delta(Move m, FeatureDelta& delta) const {
    const QnnNet& net = qnn_net;
    const int from = move_from(m), to = move_to(m);
    const int mover = board[from], captured = board[to];
    const int side = piece_side(mover), type = piece_type(mover);
    const bool reveal = type == FACE_DOWN;
    const int new_type = reveal ? move_identity(m) : type;
    const int moved = make_piece(side, new_type);

    std::memset(&delta, 0, sizeof delta);
    delta.valid = 1;
    delta.added_count = 1;
    delta.removed_count = std::uint8_t(1 + (captured != 0) + reveal);

    int material = reveal && new_type == PAWN ? -kNetMaterial[PAWN - ROOK] : 0;
    if (captured && counts_as_material(piece_type(captured)))
        material -= kNetMaterial[piece_type(captured) - ROOK];
    delta.material_delta = std::int16_t(material);
    delta.plies_since_capture = captured ? 0 : saturate16(std::int64_t{plies_since_capture} + 1);
    delta.piece_count = std::uint8_t(piece_count[0] + piece_count[1] - (captured != 0));
    delta.face_down_count = std::uint8_t(facedown_count[0] + facedown_count[1] - reveal -
                                         (captured && piece_type(captured) == FACE_DOWN));

    for (int p = 0; p < 2; ++p) {
        const int old_king = king_square[p];
        const int new_king = type == KING && side == p ? to : old_king;
        const int bucket = king_bucket(net, p, new_king), mirror = king_mirror(net, p, new_king);
        delta.king_bucket[p] = std::uint8_t(bucket);
        delta.king_mirror[p] = std::uint8_t(mirror);

        if (bucket == king_bucket(net, p, old_king) && mirror == king_mirror(net, p, old_king)) {
            delta.added[p] = std::uint16_t(board_feature(p, bucket, mirror, moved, to));
            int r = 0;
            delta.removed[p][r++] = std::uint16_t(board_feature(p, bucket, mirror, mover, from));
            if (captured)
                delta.removed[p][r++] =
                    std::uint16_t(board_feature(p, bucket, mirror, captured, to));
            if (reveal) {
                const int identity = new_type - ROOK;
                delta.removed[p][r++] =
                    std::uint16_t(pool_feature(net, p, side, identity, pool[side][identity] - 1));
            }
            continue;
        }

        // The king changed bucket or mirror: every feature of this perspective changes.
        delta.refresh[p] = 1;
        std::uint16_t* list = delta.list[p];
        int n = 0;
        for (int s = 0; s < 2; ++s)
            for (int i = 0; i < piece_count[s]; ++i) {
                const int sq = piece_list[s][i];
                if (sq != from && sq != to)
                    list[n++] = std::uint16_t(board_feature(p, bucket, mirror, board[sq], sq));
            }
        list[n++] = std::uint16_t(board_feature(p, bucket, mirror, moved, to));
        delta.list_count[p] = std::uint8_t(append_pool_features(net, *this, p, list, n));
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
