#include "engine/eval/classical.h"

#include <algorithm>

#include "engine/position/tables.h"

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

// Empty squares reachable along the four lines before the first piece or the edge.
int mobility(const Position& pos, int sq) {
    int n = 0;
    for (int d = 0; d < DIRECTION_COUNT; ++d)
        for (int i = 0; i < ray_length[sq][d] && !pos.board[ray_squares[sq][d][i]]; ++i) ++n;
    return n;
}

int piece_term(const Position& pos, int side, int sq) {
    const int type = piece_type(pos.board[sq]);
    const int own_rank = side == RED ? rank_of(sq) : 9 - rank_of(sq);
    const int centrality = std::min(file_of(sq), 8 - file_of(sq));
    switch (type) {
        case ROOK:
            return 900 + 6 * mobility(pos, sq);
        case KNIGHT:
            return (own_rank >= 3 && own_rank <= 7 ? 420 : 400) + 8 * centrality;
        case ELEPHANT:
        case ADVISOR:
            return 230;
        case CANNON: {
            const int enemy_king = pos.king_square[side ^ 1];
            const bool on_king_file = enemy_king >= 0 && file_of(enemy_king) == file_of(sq);
            return (on_king_file ? 475 : 450) + 2 * mobility(pos, sq);
        }
        case PAWN:
            if (own_rank <= 4) return 100;
            return 6 * centrality + (own_rank == 9 ? 200 : 140 + 15 * own_rank);
        case FACE_DOWN:
            return pos.hidden_value[side];
        default:
            return 0;
    }
}

std::int32_t material_of(const Position& pos, int side) {
    std::int32_t sum = 0;
    for (int i = 0; i < pos.piece_count[side]; ++i) {
        const int type = piece_type(pos.board[pos.piece_list[side][i]]);
        sum += type == FACE_DOWN ? pos.hidden_value[side] : piece_value[type];
    }
    return sum;
}

}  // namespace

std::int32_t classical_eval_side(const Position& pos, int side) {
    std::int32_t sum = 0;
    for (int i = 0; i < pos.piece_count[side]; ++i)
        sum += piece_term(pos, side, pos.piece_list[side][i]);
    return sum;
}

std::int32_t material_balance(const Position& pos) {
    return material_of(pos, pos.side_to_move) - material_of(pos, pos.side_to_move ^ 1);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
