#include "engine/search/history.h"

namespace jq {
inline namespace JQ_TIER_NS {

int quiet_history(SearchThread& t, Move m, int ply) {
    const Position& pos = t.pos;
    const int from = move_from(m), to = move_to(m);
    int h = t.butterfly_history[pos.side_to_move][from][to];
    if (ContHist != 0) {
        const int k = piece_index(pos.board[from]);
        for (int back = 1; back <= 2; ++back) {
            if (previous_move_real(t, ply, back)) h += continuation_entry(t, ply, back, k, to);
        }
    }
    return h;
}

void update_quiet_history(SearchThread& t, int side, Move m, int piece, int ply, int bonus) {
    const int from = move_from(m), to = move_to(m);
    apply_gravity(t.butterfly_history[side][from][to], bonus);
    if (ContHist == 0 || ply == 0) return;
    for (int back = 1; back <= 2; ++back) {
        if (previous_move_real(t, ply, back))
            apply_gravity(continuation_entry(t, ply, back, piece, to), bonus);
    }
}

namespace {

int capture_score(SearchThread& t, Move m) {
    const Position& pos = t.pos;
    const int from = move_from(m), to = move_to(m);
    const int victim = victim_value(pos, to), mover = victim_value(pos, from);
    bool good;
    if (SeeOrder != 0) {
        good = see_ge(pos, m, -BadCapMargin);
    } else {
        good = !(victim + BadCapMargin < mover && pos.attacked_by_opponent(pos.side_to_move, to));
    }
    int score = (good ? ORDER_GOOD_CAPTURE : ORDER_BAD_CAPTURE) + victim * 16 - mover / 16;
    if (CapHist != 0) score += capture_entry(t, pos, m) / 8;
    return score;
}

}  // namespace

void score_moves(SearchThread& t, const Move* moves, int* scores, int n, int ply, Move tt_move,
                 ThreatCache& cache, bool root) {
    const Position& pos = t.pos;
    const Move counter = root ? MOVE_NONE : counter_move(t, ply);
    for (int i = 0; i < n; ++i) {
        const Move m = moves[i];
        const int from = move_from(m);
        int score;
        if (tt_move != MOVE_NONE && m == (tt_move & 0x3FFF)) {
            score = ORDER_TT_MOVE;
        } else if (pos.board[move_to(m)] != 0) {
            score = capture_score(t, m);
        } else if (m == t.killers[ply][0]) {
            score = ORDER_KILLER_1;
        } else if (m == t.killers[ply][1]) {
            score = ORDER_KILLER_2;
        } else if (counter != MOVE_NONE && m == counter) {
            score = ORDER_COUNTER;
        } else {
            score = root ? t.butterfly_history[pos.side_to_move][from][move_to(m)]
                         : quiet_history(t, m, ply);
            if (ThreatRevOrder != 0 && piece_type(pos.board[from]) == FACE_DOWN &&
                cache.verdicts[cache.lookup(from)] == THREAT_SEVERE)
                score += ThreatRevOrder;
            if (SeeQuietOrder != 0 && !see_ge(pos, m, -SeeQuietOrder))
                score -= ORDER_SEE_QUIET_PENALTY;
        }
        scores[i] = score;
    }
}

void update_cutoff(SearchThread& t, int ply, Move best, int depth, const SearchedMoves& searched,
                   bool root) {
    const Position& pos = t.pos;
    const int bonus = history_bonus(depth), side = pos.side_to_move;
    if (pos.board[move_to(best)] == 0) {
        for (int i = 0; i < searched.quiet_count; ++i) {
            const Move m = searched.quiets[i];
            update_quiet_history(t, side, m, piece_index(pos.board[move_from(m)]), ply,
                                 m == best ? bonus : -bonus);
        }
        if (best != t.killers[ply][0]) {
            t.killers[ply][1] = t.killers[ply][0];
            t.killers[ply][0] = best;
        }
        if (!root && previous_move_real(t, ply, 1)) {
            const int prev_to = move_to(Move(t.move_stack[ply - 1]));
            t.counter_moves[pos.board[prev_to]][prev_to] = best;
        }
        if (CapHist != 0) {
            for (int i = 0; i < searched.capture_count; ++i)
                apply_gravity(capture_entry(t, pos, searched.captures[i]), -bonus);
        }
    } else if (CapHist != 0) {
        for (int i = 0; i < searched.capture_count; ++i) {
            const Move m = searched.captures[i];
            apply_gravity(capture_entry(t, pos, m), m == best ? bonus : -bonus);
        }
    }
}

int corrected_eval(SearchThread& t, int raw) {
    if (CorrHist == 0 || raw == SCORE_NONE) return raw;
    return std::clamp(raw + CorrHist * correction_entry(t) / 1600, -SCORE_EVAL_LIMIT,
                      SCORE_EVAL_LIMIT);
}

void update_correction(SearchThread& t, int best, int beta, Move best_move, bool in_check,
                       bool excluded, int raw, int corrected, int depth) {
    if (CorrHist == 0 || in_check || excluded || raw == SCORE_NONE ||
        std::abs(best) > SCORE_EVAL_LIMIT)
        return;
    bool learn;
    if (best_move == MOVE_NONE) {
        learn = best < corrected && best < beta;
    } else if (t.pos.board[move_to(best_move)] == 0) {
        learn = (best < corrected && best < beta) || best > corrected;
    } else {
        learn = false;
    }
    if (!learn) return;
    const int w = std::min(depth + 1, 16);
    const int target = std::clamp(16 * (best - raw), -8192, 8192);
    std::int16_t& entry = correction_entry(t);
    entry = static_cast<std::int16_t>((entry * (256 - w) + target * w) / 256);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
