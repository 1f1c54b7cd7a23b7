#include "engine/position/position.h"

#include "engine/position/tables.h"
#include "engine/position/zobrist.h"

namespace jq {
inline namespace JQ_TIER_NS {

int chase_rule = 2;

int pool_hidden_value(const std::uint8_t pool[6], int pool_total) {
    if (pool_total == 0) return 0;
    constexpr int value[6] = {900, 400, 230, 230, 450, 100};
    int sum = 0;
    for (int i = 0; i < 6; ++i) sum += value[i] * pool[i];
    return sum / pool_total;
}

Position::Position() {
    key_history.reserve(1024);
    check_history.reserve(1024);
    move_history.reserve(1024);
    ply_history.reserve(1024);
    snapshots.reserve(256);
}

void Position::rebuild_state() {
    init_bitboard_tables();
    occupancy = {};
    colour_bb[RED] = colour_bb[BLACK] = {};
    for (Bitboard& bb : type_bb) bb = {};
    facedown_bb = {};
    for (int sq = 0; sq < 90; ++sq) {
        int code = board[sq];
        if (code == 0) continue;
        int side = piece_side(code), type = piece_type(code);
        occupancy.set(sq);
        colour_bb[side].set(sq);
        if (type == FACE_DOWN) facedown_bb.set(sq);
        type_bb[entered_type(code, sq)].set(sq);
    }
}

void Position::finish_setup() {
    rebuild_state();
    // In this order, so that a refused set-up never has a king square of -1 read.
    auto on_board = [](int sq) { return sq >= 0 && sq < 90; };
    setup_ok = (side_to_move == RED || side_to_move == BLACK) && on_board(king_square[RED]) &&
               on_board(king_square[BLACK]) &&
               !is_attacked(side_to_move, king_square[side_to_move ^ 1], occupancy,
                            colour_bb[side_to_move], -1, 0);
    for (int side : {RED, BLACK}) {
        hidden_value[side] =
            static_cast<std::int16_t>(pool_hidden_value(pool[side], pool_total[side]));
    }
    pawn_key = 0;
    for (int side : {RED, BLACK}) {
        for (int i = 0; i < piece_count[side]; ++i) {
            int sq = piece_list[side][i], type = piece_type(board[sq]);
            if (type == PAWN || type == FACE_DOWN) pawn_key ^= zobrist_piece[board[sq]][sq];
        }
    }
}

}  // namespace JQ_TIER_NS
}  // namespace jq
