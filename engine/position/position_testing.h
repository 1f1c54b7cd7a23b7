#pragma once

// Helpers for the position tests and benchmarks: positions from board text, keys from scratch,
// the position as the reference rules see it.

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string_view>

#include "engine/position/position.h"
#include "engine/position/reference_rules.h"
#include "engine/position/tables.h"
#include "engine/position/zobrist.h"

namespace jq_testing {

using Pools = std::array<std::array<std::uint8_t, 6>, 2>;
inline constexpr Pools FULL_POOLS = {{{2, 2, 2, 2, 2, 5}, {2, 2, 2, 2, 2, 5}}};

inline std::uint64_t key_from_scratch(const jq::Position& pos) {
    std::uint64_t key = pos.side_to_move == jq::BLACK ? jq::zobrist_side : 0;
    for (int sq = 0; sq < 90; ++sq) {
        if (pos.board[sq]) key ^= jq::zobrist_piece[pos.board[sq]][sq];
    }
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 6; ++i) key ^= jq::zobrist_pool[side][i][pos.pool[side][i]];
    }
    return key;
}

inline std::uint64_t pawn_key_from_scratch(const jq::Position& pos) {
    std::uint64_t key = 0;
    for (int sq = 0; sq < 90; ++sq) {
        int type = jq::piece_type(pos.board[sq]);
        if (pos.board[sq] && (type == jq::PAWN || type == jq::FACE_DOWN)) {
            key ^= jq::zobrist_piece[pos.board[sq]][sq];
        }
    }
    return key;
}

// A finished position from 90 board bytes; pieces enter their lists in the FEN's reading
// order (rank 9 first, file a first).
inline jq::Position board_position(const std::array<std::uint8_t, 90>& board, int side,
                                   const Pools& pools = FULL_POOLS) {
    jq::init_attack_tables();
    jq::Position pos;
    for (auto& index : pos.list_index) index = 255;
    for (int rank = 9; rank >= 0; --rank) {
        for (int file = 0; file < 9; ++file) {
            int sq = jq::square_of(file, rank), code = board[sq];
            if (code == 0) continue;
            int s = jq::piece_side(code);
            pos.board[sq] = static_cast<std::uint8_t>(code);
            pos.origin[sq] = static_cast<std::uint16_t>(sq + 1);
            pos.list_index[sq] = pos.piece_count[s];
            pos.piece_list[s][pos.piece_count[s]++] = static_cast<std::uint8_t>(sq);
            if (jq::piece_type(code) == jq::KING) pos.king_square[s] = static_cast<std::int8_t>(sq);
            if (jq::piece_type(code) == jq::FACE_DOWN) ++pos.facedown_count[s];
        }
    }
    pos.side_to_move = side;
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 6; ++i) {
            pos.pool[s][i] = pools[s][i];
            pos.pool_total[s] = static_cast<std::uint8_t>(pos.pool_total[s] + pools[s][i]);
        }
    }
    pos.rebuild_state();
    pos.key = key_from_scratch(pos);
    pos.key_history.push_back(pos.key);
    pos.check_history.push_back(pos.attacked_by_opponent(side, pos.king_square[side]));
    jq::PlyHistory first{};
    first.run_known = 1;
    pos.ply_history.push_back(first);
    pos.finish_setup();
    return pos;
}

// The same from board text in the FEN's rank order ("4k4/9/.../4K4").
inline jq::Position board_position(std::string_view text, int side = jq::RED,
                                   const Pools& pools = FULL_POOLS) {
    std::array<std::uint8_t, 90> board{};
    int rank = 9, file = 0;
    for (char c : text) {
        if (c == '/') {
            --rank;
            file = 0;
        } else if (c >= '1' && c <= '9') {
            file += c - '0';
        } else {
            auto type = std::string_view(jq::PIECE_LETTERS).find(c >= 'a' ? c - 32 : c);
            if (type == std::string_view::npos || type == 0) throw std::invalid_argument("letter");
            board[jq::square_of(file++, rank)] = jq::make_piece(c >= 'a', static_cast<int>(type));
        }
    }
    return board_position(board, side, pools);
}

// A random board with both kings in their palaces, face-down pieces on start points and
// face-up pieces anywhere, whose side not to move is not in check.
inline jq::Position random_position(std::mt19937_64& rng) {
    jq::init_attack_tables();
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    for (;;) {
        std::array<std::uint8_t, 90> board{};
        int count[2] = {1, 1};
        board[jq::square_of(3 + rng() % 3, rng() % 3)] = jq::make_piece(jq::RED, jq::KING);
        board[jq::square_of(3 + rng() % 3, 7 + rng() % 3)] = jq::make_piece(jq::BLACK, jq::KING);
        int hidden_percent = static_cast<int>(rng() % 80);
        for (int sq = 0; sq < 90; ++sq) {
            for (int s = 0; s < 2; ++s) {
                if (jq::start_identity[s][sq] && !board[sq] && chance(hidden_percent)) {
                    board[sq] = jq::make_piece(s, jq::FACE_DOWN);
                    ++count[s];
                }
            }
        }
        int revealed = static_cast<int>(rng() % 14);
        for (int i = 0; i < revealed; ++i) {
            int sq = static_cast<int>(rng() % 90), s = static_cast<int>(rng() % 2);
            if (board[sq] || count[s] == 16) continue;
            board[sq] = jq::make_piece(s, jq::ROOK + static_cast<int>(rng() % 6));
            ++count[s];
        }
        jq_reference::Board b;
        b.sq = board;
        int side = static_cast<int>(rng() % 2);
        if (jq_reference::in_check(b, side ^ 1)) continue;
        return board_position(board, side);
    }
}

inline jq_reference::Board reference_board(const jq::Position& pos) {
    jq_reference::Board b;
    for (int sq = 0; sq < 90; ++sq) b.sq[sq] = pos.board[sq];
    b.side = pos.side_to_move;
    for (int s = 0; s < 2; ++s) {
        for (int i = 0; i < 6; ++i) b.pool[s][i] = pos.pool[s][i];
    }
    return b;
}

}  // namespace jq_testing
