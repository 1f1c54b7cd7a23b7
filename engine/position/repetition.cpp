#include <algorithm>

#include "engine/position/chase.h"
#include "engine/position/position.h"

namespace jq {
inline namespace JQ_TIER_NS {
namespace {

// The default rule gives up (no decision) on longer cycles.
constexpr int LONGEST_JUDGED_CYCLE = 240;

constexpr std::uint8_t NO_IDENTITY = 255;

// The identities of the pieces standing on `squares`.
Bitboard identities_on(Bitboard squares, const std::uint8_t identity[90]) {
    Bitboard identities{};
    while (squares.any()) identities.set(identity[squares.pop_lsb()]);
    return identities;
}

}  // namespace

int Position::repetition_verdict() {
    const int last = static_cast<int>(key_history.size()) - 1;
    if (last - 4 < irreversible_index) return REPETITION_NONE;
    int start = -1;
    for (int i = last - 4; i >= irreversible_index; i -= 2) {
        if (key_history[i] == key_history[last]) {
            start = i;
            break;
        }
    }
    if (start < 0) return REPETITION_NONE;

    // Positions at an even distance from the last have the side to move to move.
    bool opponent_checks_always = true, mover_checks_always = true, any_check = false;
    for (int j = start + 1; j <= last; ++j) {
        const bool in_check = check_history[j];
        any_check |= in_check;
        ((last - j) % 2 == 0 ? opponent_checks_always : mover_checks_always) &= in_check;
    }
    if (opponent_checks_always && !mover_checks_always) return REPETITION_WIN;
    if (mover_checks_always && !opponent_checks_always) return REPETITION_LOSS;
    if (chase_rule == 0 || any_check) return REPETITION_DRAW;
    if (chase_rule == 1) {
        const int verdict = default_chase_verdict(start);
        return verdict > 0 ? verdict : REPETITION_DRAW;
    }

    // Sky rule: one chasing move in the cycle is enough to be the offender.
    const int mover = side_to_move;
    bool chased[2] = {false, false};
    const int end = std::min(last, static_cast<int>(ply_history.size()) - 1);
    for (int j = start + 1; j <= end; ++j) {
        const int side = (last - j) % 2 == 0 ? mover ^ 1 : mover;
        if (!chased[side] && is_chase_move(j) == PLY_CHASE) chased[side] = true;
    }
    if (chased[mover] == chased[mover ^ 1]) return REPETITION_DRAW;
    return chased[mover] ? REPETITION_LOSS : REPETITION_WIN;
}

int Position::is_chase_move(int index) {
    PlyHistory& entry = ply_history[index];
    if (entry.kind != PLY_UNDECIDED) return entry.kind;
    const ChaseBoard after = make_chase_board(snapshots[entry.snapshot_index].board);
    ChaseBoard before = after;
    before.squares[entry.from] = after.squares[entry.to];
    before.squares[entry.to] = 0;
    const Bitboard gained =
        chase_targets_cached(after, entry.mover) & ~chase_targets_cached(before, entry.mover);
    if (gained.any()) {
        entry.kind = PLY_CHASE;
    } else {
        entry.kind = PLY_PLAIN;
        entry.run = 0;
        entry.run_known = 1;
    }
    return entry.kind;
}

std::uint16_t Position::chase_run_length(int index) {
    // Walk back over the side's own entries to the first of the run or to a known run.
    int i = index;
    while (!ply_history[i].run_known) {
        if (i <= 2 || is_chase_move(i - 2) != PLY_CHASE) {
            ply_history[i].run = 1;
            ply_history[i].run_known = 1;
            break;
        }
        i -= 2;
    }
    for (; i < index; i += 2) {
        const std::uint16_t run = ply_history[i].run;
        ply_history[i + 2].run = run == UINT16_MAX ? run : static_cast<std::uint16_t>(run + 1);
        ply_history[i + 2].run_known = 1;
    }
    return ply_history[index].run;
}

int Position::default_chase_verdict(int cycle_start) {
    const int last = static_cast<int>(key_history.size()) - 1, plies = last - cycle_start;
    if (plies > LONGEST_JUDGED_CYCLE) return REPETITION_NONE;

    // Take the cycle's moves back to reach its first board; it holds no captures or reveals.
    ChaseBoard chase = make_chase_board(board);
    std::uint8_t* b = chase.squares;
    for (int i = last - 1; i >= cycle_start; --i) {
        const std::uint32_t m = static_cast<std::uint32_t>(move_history[i]);
        if (m == NULL_MOVE_CODE) return REPETITION_NONE;
        b[move_from(m)] = b[move_to(m)];
        b[move_to(m)] = 0;
    }

    // Follow each piece by the square it stood on at the cycle start. A side stays a perpetual
    // chaser while some enemy piece is chased anew by every one of its moves.
    std::uint8_t identity[90];
    for (int sq = 0; sq < 90; ++sq)
        identity[sq] = b[sq] ? static_cast<std::uint8_t>(sq) : NO_IDENTITY;
    const int mover = side_to_move, other = mover ^ 1;
    Bitboard chased[2] = {ALL_SQUARES, ALL_SQUARES};
    for (int i = 1; i <= plies; ++i) {
        const int side = i % 2 == 1 ? mover : other;
        const std::uint32_t m = static_cast<std::uint32_t>(move_history[cycle_start + i - 1]);
        const int from = move_from(m), to = move_to(m);
        const bool judged = chased[side].any();
        Bitboard before{};
        if (judged) before = identities_on(chase_targets(b, side), identity);
        b[to] = b[from];
        b[from] = 0;
        identity[to] = identity[from];
        identity[from] = NO_IDENTITY;
        if (!judged) continue;
        chased[side] &= identities_on(chase_targets(b, side), identity) & ~before;
        if (chased[mover].empty() && chased[other].empty()) return REPETITION_NONE;
    }
    if (chased[other].any()) return chased[mover].any() ? REPETITION_NONE : REPETITION_WIN;
    return chased[mover].any() ? REPETITION_LOSS : REPETITION_NONE;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
