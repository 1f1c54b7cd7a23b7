#pragma once

// The node procedures of the search: principal-variation search below the root, quiescence
// search at its horizon and root search, each move's child searched through its chance node.
// Scores are from the side to move; a stopped search returns 0 and stores nothing.

#include <atomic>
#include <cstdint>

#include "engine/search/searcher.h"

namespace jq {
inline namespace JQ_TIER_NS {

inline constexpr int kMaxSearchPly = 120;  // a node this deep returns its static evaluation
inline constexpr int kMaxDepth = 111;      // iterations end here

inline bool stopped(const SearchThread& t) {
    return t.owner->stop.load(std::memory_order_relaxed);
}

inline bool in_check(const Position& pos) {
    return pos.check_history.back() != 0;
}

// The node below the root, ply >= 1.
int search(SearchThread& t, int alpha, int beta, int depth, int ply, bool pv_node, bool cut_node);

// Captures, or every evasion in check, from quiescence depth `q` on.
int qsearch(SearchThread& t, int alpha, int beta, int ply, int q);

// The root node: leaves the iteration's best move and score in iter_best_move and
// iter_best_score and the principal variation in pv_table row 0.
int root_search(SearchThread& t, int alpha, int beta, int depth, bool pv_node, bool cut_node);

// Makes `m` at `ply` as a child step does: the child's bucket fetched, the evaluation's record
// of ply + 1 written and, when `counted`, the node counted.
void make_child(SearchThread& t, Move m, int ply, UndoInfo& undo, bool counted);

// A move whose outcome is fixed, searched at ply + 1: principal-variation search when q < 0,
// else quiescence search at depth q + 1. Returns the value for the mover.
int child_search(SearchThread& t, Move m, int alpha, int beta, int depth, int ply, bool pv_node,
                 bool cut_node, int q);

// A move's child searched with the full window at `depth`, or a deep enough exact table value
// of the child with ChanceMixTT.
int probe_search(SearchThread& t, Move m, int depth, int ply);

// chance_node with the window raised by the root score offset `offset`, its result lowered.
int offset_child(SearchThread& t, Move m, int alpha, int beta, int depth, int ply, bool pv_node,
                 bool cut_node, int offset);

struct ThreatCache;

// The root score offset of a move: RootDarkPen for a reveal (not above RootDarkHid face-down
// pieces), lowered for a threatened face-down piece; 0 for a face-up mover.
int root_score_offset(const Position& pos, Move m, ThreatCache& cache);

// The score of a repetition by the verdict for the side to move, SCORE_NONE when none.
int repetition_score(Position& pos);

// Gives the face-up mover of `m` check? The answer is kept as the position's hint for do_move.
// False for a face-down mover.
bool gives_check_hinted(Position& pos, Move m, bool face_down);

// A reduction of a face-down mover's quiet move, by ThreatRevLmr when its piece stands
// threatened, else by DarkLmr.
int reveal_reduction(int r, ThreatCache& cache, int from);

// Row `ply` of the principal variation: the move, then row ply + 1 unless the move reveals.
void update_pv(SearchThread& t, int ply, Move m, bool face_down);

// Under the sky rule, would the quiet move of a face-up piece lose by the check or chase
// rules? Makes and unmakes the move.
bool loses_by_sky_rule(Position& pos, Move m);

// Moves already being searched by another thread, by a tag of key and move (SmpDefer).
inline constexpr int kDeferralSlots = 65536;
extern std::atomic<std::uint64_t> deferral_table[kDeferralSlots];

// The deferral of one move at a node.
struct Deferral {
    std::uint64_t tag = 0;
    int slot = -1;

    // Should the move wait until the node's other moves are searched? Only a move not put
    // back before, once another move was counted, and while another thread holds its slot.
    // Otherwise takes the slot for the move's search.
    bool wait(std::uint64_t key, Move m, bool counted_before, bool deferred_before);
    // The move's search has ended: free the slot if it still holds the tag.
    void release();
};

// Whether SmpDefer applies at a node of this depth.
bool deferral_active(const SearchThread& t, int depth);

}  // namespace JQ_TIER_NS
}  // namespace jq
