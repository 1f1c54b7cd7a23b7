#pragma once

// Helpers for the position tests and benchmarks: positions from board text, keys from scratch,
// the position as the reference rules see it.

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>

#include "engine/position/fen_writer.h"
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

// The FEN board field of 90 board bytes.
inline std::string board_text(const std::uint8_t* board) {
    std::string text;
    for (int rank = 9; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 9; ++file) {
            int code = board[jq::square_of(file, rank)];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) text += static_cast<char>('0' + empty);
            empty = 0;
            char letter = jq::PIECE_LETTERS[jq::piece_type(code)];
            text += jq::piece_side(code) == jq::BLACK ? static_cast<char>(letter + 32) : letter;
        }
        if (empty) text += static_cast<char>('0' + empty);
        if (rank) text += '/';
    }
    return text;
}

inline std::string pool_text(const Pools& pools) {
    std::string text;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 6; ++i) {
            if (pools[side][i] == 0) continue;
            char letter = jq::PIECE_LETTERS[i + 2];
            text += side == jq::BLACK ? static_cast<char>(letter + 32) : letter;
            text += static_cast<char>('0' + pools[side][i]);
        }
    }
    return text.empty() ? "-" : text;
}

// The FEN of a position, pools and counters included: the engine's own writer.
using jq::fen_of;

// A finished position from a FEN that must be accepted.
inline jq::Position fen_position(const std::string& fen) {
    jq::Position pos;
    std::string reason;
    if (!pos.set_fen(fen, &reason)) throw std::invalid_argument(fen + ": " + reason);
    pos.finish_setup();
    return pos;
}

// A finished position from a FEN board field, a side and pools.
inline jq::Position board_position(const std::string& text, int side = jq::RED,
                                   const Pools& pools = FULL_POOLS) {
    return fen_position(text + (side == jq::BLACK ? " b " : " w ") + pool_text(pools) + " 0 1");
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
        return board_position(board_text(board.data()), side);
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
