#include "engine/search/chance.h"

#include <cstdlib>

#include "engine/eval/classical.h"
#include "engine/search/history.h"
#include "engine/search/params.h"
#include "engine/search/search.h"

namespace jq {
inline namespace JQ_TIER_NS {

IdentityList identity_list(const Position& pos, int side) {
    IdentityList list;
    for (int identity = 0; identity < IDENTITY_COUNT; ++identity) {
        const int c = pos.pool[side][identity];
        if (c == 0) continue;
        // Insertion that passes an entry only when its count is strictly smaller.
        int i = list.n++;
        for (; i > 0 && list.count[i - 1] < c; --i) {
            list.type[i] = list.type[i - 1];
            list.count[i] = list.count[i - 1];
        }
        list.type[i] = identity + ROOK;
        list.count[i] = c;
        list.total += c;
    }
    if (list.n > 1 && RepMode != 1) {
        const int average = pos.hidden_value[side];
        int nearest = std::abs(piece_value[list.type[0]] - average);
        for (int i = 1; i < list.n; ++i) {
            const int distance = std::abs(piece_value[list.type[i]] - average);
            if (distance < nearest) nearest = distance, list.representative = i;
        }
    }
    return list;
}

int chance_node(SearchThread& t, Move m, int alpha, int beta, int depth, int ply, bool pv_node,
                bool cut_node, int q) {
    const Position& pos = t.pos;
    const int mover = pos.board[move_from(m)];
    t.move_stack[ply] = std::int32_t(m & 0x3FFF);
    t.moved_piece_stack[ply] = std::int8_t(piece_index(mover));
    if (piece_type(mover) != FACE_DOWN)
        return child_search(t, m, alpha, beta, depth, ply, pv_node, cut_node, q);

    const IdentityList list = identity_list(pos, piece_side(mover));
    const Move single = with_identity(m, list.type[list.representative]);
    return child_search(t, single, alpha, beta, depth, ply, pv_node, cut_node, q);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
