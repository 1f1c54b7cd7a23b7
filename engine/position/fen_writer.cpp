#include "engine/position/fen_writer.h"

#include <cctype>

namespace jq {
inline namespace JQ_TIER_NS {

char piece_char(int code) {
    if (code == 0) return '.';
    const char letter = PIECE_LETTERS[piece_type(code)];
    return piece_side(code) == BLACK ? static_cast<char>(std::tolower(letter)) : letter;
}

std::string fen_of(const Position& pos) {
    std::string fen;
    for (int rank = RANK_COUNT - 1; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < FILE_COUNT; ++file) {
            const int code = pos.board[square_of(file, rank)];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += static_cast<char>('0' + empty);
            empty = 0;
            fen += piece_char(code);
        }
        if (empty) fen += static_cast<char>('0' + empty);
        if (rank) fen += '/';
    }
    fen += pos.side_to_move == RED ? " w " : " b ";

    const std::string pool_start = fen;
    for (int side : {RED, BLACK}) {
        for (int type : {ROOK, ADVISOR, CANNON, PAWN, KNIGHT, ELEPHANT}) {
            const int count = pos.pool[side][type - ROOK];
            if (count > 0) {
                fen += piece_char(make_piece(side, type));
                fen += std::to_string(count);
            }
        }
    }
    if (fen == pool_start) fen += '-';
    fen +=
        ' ' + std::to_string(pos.plies_since_capture) + ' ' + std::to_string(pos.game_ply / 2 + 1);
    return fen;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
