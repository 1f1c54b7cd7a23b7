#include "engine/search/exchange.h"

#include <algorithm>

#include "engine/position/tables.h"
#include "engine/search/params.h"

namespace jq {
inline namespace JQ_TIER_NS {

Attacker least_attacker(const Position& pos, Bitboard occupancy, int side, int sq,
                        int facedown_value) {
    const Bitboard mine = pos.colour_bb[side] & occupancy;
    Attacker best{-1, NO_ATTACKER_VALUE};
    auto consider = [&](int from) {
        const int type = piece_type(pos.board[from]);
        const int value = type == FACE_DOWN ? facedown_value
                          : type == KING    ? KING_CAPTURER_VALUE
                                            : piece_value[type];
        if (value < best.value) best = {from, value};
    };

    const Bitboard pawns = pos.type_bb[PAWN] & mine & pawn_attackers_bb[side][sq];
    if (pawns.any()) {
        const int behind = side == RED ? sq - 9 : sq + 9;
        if (behind >= 0 && behind < SQUARE_COUNT && pawns.test(behind)) consider(behind);
        if (file_of(sq) > 0 && pawns.test(sq - 1)) consider(sq - 1);
        if (file_of(sq) < FILE_COUNT - 1 && pawns.test(sq + 1)) consider(sq + 1);
    }

    Bitboard advisors = pos.type_bb[ADVISOR] & mine & advisor_bb[sq];
    if (!palace_bb[side].test(sq)) advisors &= ~pos.facedown_bb;
    if (advisors.any()) {
        for (int j = 0; j < advisor_count[sq]; ++j) {
            if (advisors.test(advisor_to[sq][j])) consider(advisor_to[sq][j]);
        }
    }

    Bitboard elephants = pos.type_bb[ELEPHANT] & mine & elephant_bb[sq];
    if (!own_half_bb[side].test(sq)) elephants &= ~pos.facedown_bb;
    if (elephants.any()) {
        for (int j = 0; j < elephant_count[sq]; ++j) {
            const int from = elephant_to[sq][j];
            if (elephants.test(from) && !occupancy.test(elephant_eye[sq][j])) consider(from);
        }
    }

    const Bitboard knights = pos.type_bb[KNIGHT] & mine & knight_attackers_bb[sq];
    if (knights.any()) {
        for (int j = 0; j < knight_from_count[sq]; ++j) {
            const int from = knight_from[sq][j];
            if (knights.test(from) && !occupancy.test(knight_from_leg[sq][j])) consider(from);
        }
    }

    const Bitboard king = pos.type_bb[KING] & mine & king_bb[sq];
    if (king.any()) {
        for (int j = 0; j < king_count[sq]; ++j) {
            if (king.test(king_to[sq][j])) consider(king_to[sq][j]);
        }
    }

    const Bitboard rooks = pos.type_bb[ROOK] & mine, cannons = pos.type_bb[CANNON] & mine;
    const Bitboard lines = rank_bb[rank_of(sq)] | file_bb[file_of(sq)];
    if (((rooks | cannons) & lines).any()) {
        int first[4], second[4];
        ray_blockers(sq, occupancy, first, second);
        for (int d = 0; d < DIRECTION_COUNT; ++d) {
            if (first[d] >= 0 && rooks.test(first[d])) consider(first[d]);
            if (second[d] >= 0 && cannons.test(second[d])) consider(second[d]);
        }
    }
    return best;
}

bool see_ge(const Position& pos, Move m, int threshold) {
    const int from = move_from(m), to = move_to(m);
    int gain = victim_value(pos, to) - threshold;
    if (gain < 0) return false;
    if (pos.board[from] == 0) return true;
    int balance = capturer_value(pos, from) - gain;
    if (balance <= 0) return true;

    Bitboard occupancy = pos.occupancy;
    occupancy.reset(from);
    occupancy.set(to);
    int side = pos.side_to_move;
    bool result = true;
    for (;;) {
        side ^= 1;
        const Attacker a = least_attacker(pos, occupancy, side, to, pos.hidden_value[side]);
        if (a.square < 0) return result;
        result = !result;
        // A king captures only onto a square the other side no longer attacks.
        if (piece_type(pos.board[a.square]) == KING) {
            const int other = side ^ 1;
            const bool defended =
                least_attacker(pos, occupancy, other, to, pos.hidden_value[other]).square >= 0;
            return defended ? !result : result;
        }
        balance = a.value - balance;
        if (balance < static_cast<int>(result)) return result;
        occupancy.reset(a.square);
    }
}

int see_value(const Position& pos, Move m) {
    int lo = SEE_VALUE_MIN, hi = SEE_VALUE_MAX;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (see_ge(pos, m, mid)) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

int face_down_threat(const Position& pos, int sq, const int* facedown_values, int& expected_loss) {
    expected_loss = 0;
    const int us = pos.side_to_move;
    const int values[2] = {facedown_values ? facedown_values[0] : pos.hidden_value[0],
                           facedown_values ? facedown_values[1] : pos.hidden_value[1]};
    Bitboard occupancy = pos.occupancy;
    int side = us ^ 1;
    Attacker a = least_attacker(pos, occupancy, side, sq, values[side]);
    if (a.square < 0) return THREAT_NONE;
    const int hidden = pos.pool_total[us];
    if (hidden <= 0) return THREAT_NONE;

    // The capturers in turn, cheapest first, the opponent's first.
    constexpr int kMaxCaptures = 32;
    int capturer[kMaxCaptures];
    int n = 0;
    while (n < kMaxCaptures) {
        if (piece_type(pos.board[a.square]) == KING) {
            const int other = side ^ 1;
            if (least_attacker(pos, occupancy, other, sq, values[other]).square >= 0) {
                if (n == 0) return THREAT_MILD;
            } else {
                capturer[n++] = a.value;
            }
            break;
        }
        capturer[n++] = a.value;
        occupancy.reset(a.square);
        side ^= 1;
        a = least_attacker(pos, occupancy, side, sq, values[side]);
        if (a.square < 0) break;
    }

    int loss_sum = 0, losing = 0;
    for (int identity = 0; identity < IDENTITY_COUNT; ++identity) {
        const int count = pos.pool[us][identity];
        if (count == 0) continue;
        // Swap-off gains, each side free to stop; g[0] is what the opponent wins.
        int g[kMaxCaptures];
        g[0] = piece_value[identity + ROOK];
        for (int k = 0; k + 1 < n; ++k) g[k + 1] = capturer[k] - g[k];
        for (int k = n - 2; k >= 0; --k) g[k] = std::min(g[k], -g[k + 1]);
        loss_sum += count * std::max(g[0], 0);
        if (g[0] > 0) losing += count;
    }
    expected_loss = loss_sum / hidden;
    if (n == 1) return THREAT_SEVERE;
    if (ThreatRevMode == 0) return hidden * ThreatRevSee < loss_sum ? THREAT_SEVERE : THREAT_MILD;
    return losing * 100 >= hidden * ThreatRevProb ? THREAT_SEVERE : THREAT_MILD;
}

int ThreatCache::lookup(int sq) {
    for (int i = 0; i < count; ++i) {
        if (squares[i] == sq) return i;
    }
    if (facedown_values[0] < 0) {
        facedown_values[0] = pos.hidden_value[0];
        facedown_values[1] = pos.hidden_value[1];
    }
    int loss = 0;
    const int slot = count;
    verdicts[slot] = static_cast<std::uint8_t>(face_down_threat(pos, sq, facedown_values, loss));
    squares[slot] = static_cast<std::int8_t>(sq);
    losses[slot] = static_cast<std::int16_t>(std::min(loss, kLossCap));
    if (count < kSlots - 1) ++count;
    return slot;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
