#include "engine/position/perft.h"

#include <cmath>

namespace jq {
inline namespace JQ_TIER_NS {

std::uint64_t Position::perft(int depth) {
    if (depth < 2) return static_cast<std::uint64_t>(count_legal_moves());
    Move list[MAX_MOVES];
    const int n = legal_moves(list);
    std::uint64_t total = 0;
    UndoInfo undo;
    for (int i = 0; i < n; ++i) {
        Move m = list[i];
        if (piece_type(board[move_from(m)]) == FACE_DOWN) {
            int identity = ROOK;
            while (identity < PAWN && pool[side_to_move][identity - 2] == 0) ++identity;
            m = with_identity(m, identity);
        }
        do_move(m, undo);
        total += perft(depth - 1);
        undo_move(m, undo);
    }
    return total;
}

double perftc(Position& pos, int depth, std::uint64_t& leaves) {
    if (depth == 0) {
        ++leaves;
        return 1.0;
    }
    Move list[MAX_MOVES];
    const int n = pos.legal_moves(list);
    const int s = pos.side_to_move;
    double total = 0.0;
    UndoInfo undo;
    for (int i = 0; i < n; ++i) {
        const Move m = list[i];
        if (piece_type(pos.board[move_from(m)]) != FACE_DOWN) {
            pos.do_move(m, undo);
            const double r = perftc(pos, depth - 1, leaves);
            pos.undo_move(m, undo);
            total += r;
            continue;
        }
        double expected = 0.0;
        for (int identity = ROOK; identity <= PAWN; ++identity) {
            const int count = pos.pool[s][identity - 2];
            if (count == 0) continue;
            const double weight = static_cast<double>(count) / pos.pool_total[s];
            const Move reveal = with_identity(m, identity);
            pos.do_move(reveal, undo);
            const double r = perftc(pos, depth - 1, leaves);
            pos.undo_move(reveal, undo);
            expected = std::fma(weight, r, expected);
        }
        total += expected;
    }
    return total;
}

std::string move_to_uci(Move m) {
    if (m == MOVE_NONE) return "0000";
    std::string text(4, ' ');
    const int from = move_from(m), to = move_to(m);
    text[0] = static_cast<char>('a' + file_of(from));
    text[1] = static_cast<char>('0' + rank_of(from));
    text[2] = static_cast<char>('a' + file_of(to));
    text[3] = static_cast<char>('0' + rank_of(to));
    return text;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
