#include "engine/position/chase.h"

#include <cstring>
#include <memory>
#include <new>

#include "engine/position/board.h"
#include "engine/position/position.h"
#include "engine/position/tables.h"

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

// Is the king of the side on `king` safe from every piece of `enemy`? The lists may be stale
// under a temporary placement, so each listed square is checked for a piece of `enemy`. Kings
// also attack along an open file or rank. A side without a king has no legal capture.
bool king_safe(const std::uint8_t b[90], int king, const ChasePieces& pieces, int enemy) {
    if (king < 0) return false;
    for (int i = 0; i < pieces.count[enemy]; ++i) {
        const int x = pieces.squares[enemy][i], code = b[x];
        if (code == 0 || piece_side(code) != enemy) continue;
        const bool attacks = piece_type(code) == KING ? pieces_between(b, x, king) == 0
                                                      : board_piece_attacks(b, code, x, king);
        if (attacks) return false;
    }
    return true;
}

// Targets chased even when protected: rooks by knights and cannons, rooks, knights and cannons
// by elephants and advisors.
bool worth_more(int chaser_type, int target_type) {
    switch (chaser_type) {
        case KNIGHT:
        case CANNON:
            return target_type == ROOK;
        case ELEPHANT:
        case ADVISOR:
            return target_type == ROOK || target_type == KNIGHT || target_type == CANNON;
        default:
            return false;
    }
}

// With a chaser just placed on `t`: can another piece of `side` take it back legally?
bool can_recapture(std::uint8_t b[90], int t, const ChasePieces& pieces, int side) {
    const int chaser = b[t];
    for (int i = 0; i < pieces.count[side]; ++i) {
        const int e = pieces.squares[side][i], defender = b[e];
        if (defender == 0 || piece_side(defender) != side) continue;
        if (!board_piece_attacks(b, defender, e, t)) continue;
        b[t] = static_cast<std::uint8_t>(defender);
        b[e] = 0;
        const int king = piece_type(defender) == KING ? t : pieces.king[side];
        const bool legal = king_safe(b, king, pieces, side ^ 1);
        b[e] = static_cast<std::uint8_t>(defender);
        b[t] = static_cast<std::uint8_t>(chaser);
        if (legal) return true;
    }
    return false;
}

// Does the target on `t` attack its chaser on `c`, being of the same type, and may it take it
// legally?
bool mutual_attack(std::uint8_t b[90], int t, int c, const ChasePieces& pieces) {
    const int target = b[t], chaser = b[c], side = piece_side(target);
    if (piece_type(target) != piece_type(chaser) || !board_piece_attacks(b, target, t, c)) {
        return false;
    }
    b[c] = static_cast<std::uint8_t>(target);
    b[t] = 0;
    const bool legal = king_safe(b, pieces.king[side], pieces, side ^ 1);
    b[t] = static_cast<std::uint8_t>(target);
    b[c] = static_cast<std::uint8_t>(chaser);
    return legal;
}

// One cache slot: a chase board, its target set and side.
struct alignas(64) ChaseTargetSlot {
    std::uint8_t board[96];
    Bitboard targets;
    std::uint8_t side;
    std::uint8_t valid;
};
static_assert(sizeof(ChaseTargetSlot) == 128);

// The search asks about the same boards again and again; each thread keeps its own answers.
struct ChaseTargetCache {
    ChaseTargetSlot slots[512];
};
thread_local std::unique_ptr<ChaseTargetCache> thread_chase_cache;

}  // namespace

unsigned chase_cache_slot(const ChaseBoard& board, int side) {
    constexpr std::uint64_t golden = 0x9e3779b97f4a7c15, mix = 0xff51afd7ed558ccd;
    std::uint64_t words[12];
    std::memcpy(words, board.squares, sizeof words);  // little-endian words on x86-64
    std::uint64_t h = (golden ^ words[0]) * mix;
    for (int i = 1; i < 12; ++i) h = (words[i] ^ h ^ (h >> 29)) * mix;
    const std::uint64_t f = h ^ static_cast<std::uint64_t>(side) ^ (h >> 29);
    return static_cast<unsigned>((f ^ (f >> 32)) % 512);
}

ChaseBoard make_chase_board(const std::uint8_t board[90]) {
    ChaseBoard chase{};
    for (int sq = 0; sq < 90; ++sq) {
        const int code = board[sq], side = piece_side(code);
        chase.squares[sq] = piece_type(code) == FACE_DOWN
                                ? make_piece(side, start_identity[side][sq])
                                : static_cast<std::uint8_t>(code);
    }
    return chase;
}

ChasePieces list_chase_pieces(const std::uint8_t board[90]) {
    ChasePieces pieces{};
    pieces.king[RED] = pieces.king[BLACK] = -1;
    for (int sq = 0; sq < 90; ++sq) {
        const int code = board[sq];
        if (code == 0) continue;
        const int side = piece_side(code);
        if (piece_type(code) == KING && pieces.king[side] < 0) pieces.king[side] = sq;
        pieces.squares[side][pieces.count[side]++] = static_cast<std::uint8_t>(sq);
    }
    return pieces;
}

void pin_analysis(const std::uint8_t board[90], int side, const ChasePieces& pieces,
                  Bitboard& pinned, Bitboard& pinners) {
    pinned = pinners = Bitboard{};
    const int k = pieces.king[side], enemy = side ^ 1;
    if (k < 0) return;

    // The squares that stand between each enemy piece and the king, as its attack on the king
    // would need them empty.
    struct Line {
        int from;
        bool cannon;
        int count;
        std::uint8_t squares[8];
    };
    Line lines[16];
    int line_count = 0;
    Bitboard attackers{};
    for (int i = 0; i < pieces.count[enemy]; ++i) {
        const int v = pieces.squares[enemy][i], type = piece_type(board[v]);
        Line line{v, type == CANNON, 0, {}};
        if (type == ROOK || type == KING || type == CANNON) {
            const int d = line_direction[v][k];
            if (d < 0) continue;
            for (int n = 0; ray_squares[v][d][n] != k; ++n) {
                line.squares[line.count++] = ray_squares[v][d][n];
            }
        } else if (type == KNIGHT && knight_leg_of[v][k] != 255) {
            line.squares[line.count++] = knight_leg_of[v][k];
        } else if (type == ELEPHANT && elephant_eye_of[v][k] != 255) {
            line.squares[line.count++] = elephant_eye_of[v][k];
        } else {
            continue;
        }
        if (type != CANNON) attackers.set(v);
        lines[line_count++] = line;
    }

    for (int i = 0; i < line_count; ++i) {
        const Line& line = lines[i];
        int blockers[8], blocker_count = 0;
        bool own = false;
        for (int n = 0; n < line.count; ++n) {
            const int sq = line.squares[n];
            if (board[sq] == 0 || (!line.cannon && attackers.test(sq))) continue;
            blockers[blocker_count++] = sq;
            own |= piece_side(board[sq]) == side;
        }
        if (blocker_count != (line.cannon ? 2 : 1)) continue;
        for (int n = 0; n < blocker_count; ++n) pinned.set(blockers[n]);
        if (own) pinners.set(line.from);
    }
}

Bitboard chase_targets(const std::uint8_t board[90], int side) {
    std::uint8_t b[90];
    std::memcpy(b, board, sizeof b);
    const ChasePieces pieces = list_chase_pieces(b);
    const int other = side ^ 1;
    Bitboard pinned, pinners;
    pin_analysis(b, side, pieces, pinned, pinners);

    Bitboard targets{};
    for (int i = 0; i < pieces.count[other]; ++i) {
        const int t = pieces.squares[other][i], target = b[t], target_type = piece_type(target);
        if (target_type == KING) continue;
        const bool home_pawn = target_type == PAWN && (other == RED ? t < 45 : t >= 45);
        for (int j = 0; j < pieces.count[side]; ++j) {
            const int c = pieces.squares[side][j], chaser = b[c], chaser_type = piece_type(chaser);
            if (chaser_type == KING || chaser_type == PAWN) continue;
            if (pinned.test(c) ? !pinners.test(t) : home_pawn) continue;
            if (!board_piece_attacks(b, chaser, c, t)) continue;
            const bool valuable = worth_more(chaser_type, target_type);
            b[t] = static_cast<std::uint8_t>(chaser);
            b[c] = 0;
            bool chased = king_safe(b, pieces.king[side], pieces, other) &&
                          (valuable || !can_recapture(b, t, pieces, other));
            b[c] = static_cast<std::uint8_t>(chaser);
            b[t] = static_cast<std::uint8_t>(target);
            if (chased && !valuable) chased = !mutual_attack(b, t, c, pieces);
            if (chased) {
                targets.set(t);
                break;
            }
        }
    }
    return targets;
}

Bitboard chase_targets_cached(const ChaseBoard& board, int side) {
    if (!thread_chase_cache) thread_chase_cache.reset(new (std::nothrow) ChaseTargetCache{});
    if (!thread_chase_cache) return chase_targets(board.squares, side);
    ChaseTargetSlot& slot = thread_chase_cache->slots[chase_cache_slot(board, side)];
    if (slot.valid && slot.side == side &&
        std::memcmp(slot.board, board.squares, sizeof slot.board) == 0) {
        return slot.targets;
    }
    slot.targets = chase_targets(board.squares, side);
    std::memcpy(slot.board, board.squares, sizeof slot.board);
    slot.side = static_cast<std::uint8_t>(side);
    slot.valid = 1;
    return slot.targets;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
