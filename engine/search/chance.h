#pragma once

// The child of a move through its chance event: a face-down mover takes an identity drawn from
// its side's pool of hidden pieces.

#include "engine/search/searcher.h"

namespace jq {
inline namespace JQ_TIER_NS {

// The identities a side's pool can still produce, most frequent first, ties in pool order.
struct IdentityList {
    int type[IDENTITY_COUNT];   // ROOK..PAWN
    int count[IDENTITY_COUNT];  // pool counts, adding up to the pool total
    int n = 0;
    int total = 0;
    int representative = 0;  // the entry searched when the reveal collapses to one identity
};

// The list of `side`'s pool with its representative by RepMode: the first entry, or the
// identity whose value is nearest the side's face-down average.
IdentityList identity_list(const Position& pos, int side);

// The value of move `m` for the mover, its child searched with (alpha, beta) at `depth`; `q` is
// -1 from principal-variation and root search, else the caller's quiescence depth. Writes the
// ply's move and moved-piece stack entries.
int chance_node(SearchThread& t, Move m, int alpha, int beta, int depth, int ply, bool pv_node,
                bool cut_node, int q);

}  // namespace JQ_TIER_NS
}  // namespace jq
