#pragma once

// What a search thread learns about moves as it searches: butterfly, continuation and capture
// histories, killers, counter moves and the correction of static evaluations; the ordering
// scores they give and their updates after a cutoff.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/search/exchange.h"
#include "engine/search/params.h"
#include "engine/search/searcher.h"

namespace jq {
inline namespace JQ_TIER_NS {

// Ordering scores that stand above or below every history value.
inline constexpr int ORDER_TT_MOVE = 1073741824;
inline constexpr int ORDER_GOOD_CAPTURE = 268435456;
inline constexpr int ORDER_BAD_CAPTURE = -1048576;
inline constexpr int ORDER_KILLER_1 = 134217728;
inline constexpr int ORDER_KILLER_2 = 134217727;
inline constexpr int ORDER_COUNTER = 67108864;
inline constexpr int ORDER_SEE_QUIET_PENALTY = 262144;
inline constexpr int ORDER_DEFERRED = -1073741824;

inline constexpr int kHistoryMax = 16384;
inline constexpr int kRememberedQuiets = 64;
inline constexpr int kRememberedCaptures = 32;

// (type - 1) | side * 8: 0..15, a face-down piece 7 or 15.
inline int piece_index(int code) {
    return (piece_type(code) - 1) | piece_side(code) * 8;
}

// h += b - h * |b| / 16384: entries approach +-16384 and never pass it.
inline void apply_gravity(std::int16_t& h, int bonus) {
    h = static_cast<std::int16_t>(h + bonus - h * std::abs(bonus) / kHistoryMax);
}

inline int history_bonus(int depth) {
    return std::min(8 * depth * depth, 1600);
}

// Whether the move `back` plies above `ply` is a real move: not above the root, not a null move.
inline bool previous_move_real(const SearchThread& t, int ply, int back) {
    return ply - back >= 0 && t.moved_piece_stack[ply - back] >= 0;
}

// The counter move of the previous move, MOVE_NONE when that was no real move.
inline Move counter_move(const SearchThread& t, int ply) {
    if (!previous_move_real(t, ply, 1)) return MOVE_NONE;
    const int prev_to = move_to(Move(t.move_stack[ply - 1]));
    return t.counter_moves[t.pos.board[prev_to]][prev_to];
}

// The continuation entry of a move by piece index `k` to `to`, for the move `back` plies up.
inline std::int16_t& continuation_entry(SearchThread& t, int ply, int back, int k, int to) {
    const int prev = t.moved_piece_stack[ply - back] * 90 + move_to(Move(t.move_stack[ply - back]));
    return t.continuation_history[prev][k * 90 + to];
}

// Butterfly plus, with ContHist, the continuation entries of the last two moves.
int quiet_history(SearchThread& t, Move m, int ply);

// Gravity on the butterfly entry and, with ContHist below the root, the continuation entries.
void update_quiet_history(SearchThread& t, int side, Move m, int piece, int ply, int bonus);

inline std::int16_t& capture_entry(SearchThread& t, const Position& pos, Move m) {
    return t.capture_history[piece_index(pos.board[move_from(m)])][move_to(m)]
                            [piece_type(pos.board[move_to(m)])];
}

// Ordering scores of the moves of a search node; at the root no counter move and no
// continuation terms.
void score_moves(SearchThread& t, const Move* moves, int* scores, int n, int ply, Move tt_move,
                 ThreatCache& cache, bool root);

// Swaps the first move of the highest score among moves[i..n) into place i and returns it.
inline Move pick_best(Move* moves, int* scores, int i, int n) {
    int best = i;
    for (int j = i + 1; j < n; ++j) {
        if (scores[j] > scores[best]) best = j;
    }
    std::swap(moves[i], moves[best]);
    std::swap(scores[i], scores[best]);
    return moves[i];
}

// The moves a node searched, remembered for the cutoff updates.
struct SearchedMoves {
    Move quiets[kRememberedQuiets];
    Move captures[kRememberedCaptures];
    int quiet_count = 0;
    int capture_count = 0;

    void remember(Move m, bool quiet) {
        if (quiet && quiet_count < kRememberedQuiets) quiets[quiet_count++] = m;
        if (!quiet && capture_count < kRememberedCaptures) captures[capture_count++] = m;
    }
};

// The updates after `best` failed high at `depth`.
void update_cutoff(SearchThread& t, int ply, Move best, int depth, const SearchedMoves& searched,
                   bool root);

// The correction entry of the thread's position.
inline std::int16_t& correction_entry(SearchThread& t) {
    return t.correction_history[t.pos.side_to_move][t.pos.pawn_key >> 50];
}

// raw + CorrHist * entry / 1600 within the evaluation limit; raw unchanged without CorrHist.
int corrected_eval(SearchThread& t, int raw);

// The correction learnt at the end of a node, when its rules allow it.
void update_correction(SearchThread& t, int best, int beta, Move best_move, bool in_check,
                       bool excluded, int raw, int corrected, int depth);

}  // namespace JQ_TIER_NS
}  // namespace jq
