#include <cstdlib>

#include "engine/position/position.h"
#include "engine/position/tables.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

// The pieces of one type that attack, with `removed` taken out and, for `placed`, put back in.
struct AttackerSets {
    Bitboard of[9];
    Bitboard facedown;

    AttackerSets(const Position& pos, Bitboard attackers, int removed, int placed) {
        Bitboard keep = attackers;
        if (removed >= 0) keep.reset(removed);
        for (int t = KING; t <= PAWN; ++t) of[t] = pos.type_bb[t] & keep;
        if (placed != 0) of[placed].set(removed);
        facedown = pos.facedown_bb & keep;
    }
};

// Both generators in one loop: with quiets, every allowed target (empty or a non-king enemy) in
// the order of the tables; without, only the captures, in the same order.
template <bool WITH_QUIETS>
int generate(const Position& pos, Move* list) {
    const int s = pos.side_to_move;
    const Bitboard enemy = pos.colour_bb[s ^ 1] & ~pos.type_bb[KING];
    const Bitboard targets =
        WITH_QUIETS ? ALL_SQUARES & ~(pos.colour_bb[s] | pos.type_bb[KING]) : enemy;
    const Bitboard occ = pos.occupancy;
    Move* out = list;
    for (int i = 0; i < pos.piece_count[s]; ++i) {
        const int from = pos.piece_list[s][i];
        const bool facedown = piece_type(pos.board[from]) == FACE_DOWN;
        const int moving = facedown ? start_identity[s][from] : piece_type(pos.board[from]);
        switch (moving) {
            case KING:
                for (int j = 0; j < king_count[from]; ++j) {
                    int to = king_to[from][j];
                    if (targets.test(to)) *out++ = make_move(from, to);
                }
                break;
            case ROOK:
            case CANNON: {
                if (!WITH_QUIETS &&
                    (enemy & (rank_bb[rank_of(from)] | file_bb[file_of(from)])).empty()) {
                    break;
                }
                int first[4], second[4];
                ray_blockers(from, occ, first, second);
                const int* capture = moving == ROOK ? first : second;
                for (int d = 0; d < 4; ++d) {
                    if (WITH_QUIETS) {
                        for (int j = 0; j < ray_length[from][d]; ++j) {
                            int to = ray_squares[from][d][j];
                            if (to == first[d]) break;
                            *out++ = make_move(from, to);
                        }
                    }
                    if (capture[d] >= 0 && enemy.test(capture[d])) {
                        *out++ = make_move(from, capture[d]);
                    }
                }
                break;
            }
            case KNIGHT:
                if ((targets & knight_targets_bb[from]).empty()) break;
                for (int j = 0; j < knight_count[from]; ++j) {
                    int to = knight_to[from][j];
                    if (!occ.test(knight_leg[from][j]) && targets.test(to)) {
                        *out++ = make_move(from, to);
                    }
                }
                break;
            case ELEPHANT: {
                Bitboard candidates = targets & elephant_bb[from];
                if (facedown) candidates &= own_half_bb[s];
                if (candidates.empty()) break;
                for (int j = 0; j < elephant_count[from]; ++j) {
                    int to = elephant_to[from][j];
                    if (candidates.test(to) && !occ.test(elephant_eye[from][j])) {
                        *out++ = make_move(from, to);
                    }
                }
                break;
            }
            case ADVISOR: {
                Bitboard candidates = targets & advisor_bb[from];
                if (facedown) candidates &= palace_bb[s];
                if (candidates.empty()) break;
                for (int j = 0; j < advisor_count[from]; ++j) {
                    int to = advisor_to[from][j];
                    if (candidates.test(to)) *out++ = make_move(from, to);
                }
                break;
            }
            case PAWN: {
                const Bitboard candidates = targets & pawn_targets_bb[s][from];
                if (candidates.empty()) break;
                const int forward = from + (s == RED ? 9 : -9);
                if (forward >= 0 && forward < 90 && candidates.test(forward)) {
                    *out++ = make_move(from, forward);
                }
                if (file_of(from) > 0 && candidates.test(from - 1)) {
                    *out++ = make_move(from, from - 1);
                }
                if (file_of(from) < 8 && candidates.test(from + 1)) {
                    *out++ = make_move(from, from + 1);
                }
                break;
            }
        }
    }
    return static_cast<int>(out - list);
}

}  // namespace

int Position::generate_moves(Move* list) const {
    return generate<true>(*this, list);
}

int Position::generate_captures(Move* list) const {
    return generate<false>(*this, list);
}

namespace {

// What a node's moves need for their legality while the side to move is not in check. Along
// each king line only the first three pieces matter: an own piece whose leaving the line lets
// an enemy rook, king or cannon reach the king is pinned, and an empty square where an own
// piece would screen an enemy cannon that is the line's first piece is dangerous. A move that
// leaves its line, or starts off every line and off the king's diagonal neighbours (knight legs,
// elephant eyes), is then legal unless it is pinned or ends on a dangerous square.
struct KingSafety {
    int king;
    bool in_check;
    Bitboard danger{};
    Bitboard pinned{};

    explicit KingSafety(const Position& pos)
        : king(pos.king_square[pos.side_to_move]), in_check(pos.check_history.back()) {
        if (in_check || king < 0) return;
        const Bitboard enemy = pos.colour_bb[pos.side_to_move ^ 1];
        const Bitboard cannons = enemy & pos.type_bb[CANNON];
        for (int d = 0; d < 4; ++d) {
            Bitboard line = pos.occupancy & ray_bb[king][d];
            int piece[3] = {-1, -1, -1};
            for (int i = 0; i < 3 && line.any(); ++i) {
                piece[i] = d == 0 || d == 2 ? line.lsb() : line.msb();
                line.reset(piece[i]);
            }
            if (piece[0] < 0) continue;
            if (cannons.test(piece[0]))
                danger |= ray_bb[king][d] & ~ray_bb[piece[0]][d] & ~square_bit[piece[0]];
            if (piece[1] < 0) continue;
            const bool cannon_behind = piece[2] >= 0 && cannons.test(piece[2]);
            const bool line_attacker =
                enemy.test(piece[1]) &&
                (pos.type_bb[ROOK].test(piece[1]) || (d < 2 && pos.type_bb[KING].test(piece[1])));
            if (!enemy.test(piece[0]) && (line_attacker || cannon_behind)) pinned.set(piece[0]);
            if (!enemy.test(piece[1]) && cannon_behind) pinned.set(piece[1]);
        }
    }
    // Whether moves from `from` need the full test: king moves, evasions, diagonal neighbours.
    bool exposed(const Position& pos, int from) const {
        return in_check || king < 0 || piece_type(pos.board[from]) == KING ||
               (king_zone_flags[from][king] & KING_ZONE_DIAGONAL);
    }
    // The squares of the mover's own king line, where the move stays a blocker of that line.
    Bitboard own_line(int from) const {
        const int d = line_direction[king][from];
        return d >= 0 ? ray_bb[king][d] : Bitboard{};
    }
    bool legal(const Position& pos, Move m) const {
        const int from = move_from(m), to = move_to(m);
        if (exposed(pos, from) || own_line(from).test(to)) return pos.is_legal(m);
        return !pinned.test(from) && !danger.test(to);
    }
};

// The squares a rook or cannon on `from` reaches: the empty squares up to the first piece of
// each line, and the first piece (rook) or the second (cannon) when it is in `enemy`.
Bitboard slider_targets(int from, bool cannon, Bitboard occ, Bitboard enemy) {
    int first[4], second[4];
    ray_blockers(from, occ, first, second);
    Bitboard targets{};
    for (int d = 0; d < 4; ++d) {
        const int f = first[d];
        if (f < 0) {
            targets |= ray_bb[from][d];
            continue;
        }
        targets |= ray_bb[from][d] & ~ray_bb[f][d] & ~square_bit[f];
        const int capture = cannon ? second[d] : f;
        if (capture >= 0 && enemy.test(capture)) targets.set(capture);
    }
    return targets;
}

// The squares the piece on `from` may move to, legal or not: the generator's moves as a set.
Bitboard piece_targets(const Position& pos, int from, Bitboard targets, Bitboard enemy) {
    const int s = pos.side_to_move;
    const bool facedown = piece_type(pos.board[from]) == FACE_DOWN;
    const Bitboard occ = pos.occupancy;
    Bitboard reach{};
    switch (facedown ? start_identity[s][from] : piece_type(pos.board[from])) {
        case KING:
            return targets & king_bb[from];
        case ROOK:
            return slider_targets(from, false, occ, enemy);
        case CANNON:
            return slider_targets(from, true, occ, enemy);
        case KNIGHT:
            for (int j = 0; j < knight_count[from]; ++j)
                if (!occ.test(knight_leg[from][j])) reach.set(knight_to[from][j]);
            return reach & targets;
        case ELEPHANT:
            for (int j = 0; j < elephant_count[from]; ++j)
                if (!occ.test(elephant_eye[from][j])) reach.set(elephant_to[from][j]);
            return reach & targets & (facedown ? own_half_bb[s] : ALL_SQUARES);
        case ADVISOR:
            return targets & advisor_bb[from] & (facedown ? palace_bb[s] : ALL_SQUARES);
        case PAWN:
            return targets & pawn_targets_bb[s][from];
    }
    return reach;
}

}  // namespace

int Position::legal_moves(Move* list) const {
    Move pseudo[MAX_MOVES];
    const int n = generate_moves(pseudo);
    const KingSafety safety(*this);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        if (safety.legal(*this, pseudo[i])) list[kept++] = pseudo[i];
    }
    return kept;
}

int Position::count_legal_moves() const {
    const int s = side_to_move;
    const Bitboard enemy = colour_bb[s ^ 1] & ~type_bb[KING];
    const Bitboard targets = ALL_SQUARES & ~(colour_bb[s] | type_bb[KING]);
    const KingSafety safety(*this);
    int count = 0;
    for (int i = 0; i < piece_count[s]; ++i) {
        const int from = piece_list[s][i];
        Bitboard reach = piece_targets(*this, from, targets, enemy);
        if (!safety.exposed(*this, from)) {
            const Bitboard along = reach & safety.own_line(from);
            if (!safety.pinned.test(from)) count += (reach & ~along & ~safety.danger).popcount();
            reach = along;
        }
        while (reach.any()) count += is_legal(make_move(from, reach.pop_lsb()));
    }
    return count;
}

bool Position::is_attacked(int side, int sq, Bitboard occ, Bitboard attackers, int removed,
                           int placed) const {
    const AttackerSets a(*this, attackers, removed, placed);
    const Bitboard lines = rank_bb[rank_of(sq)] | file_bb[file_of(sq)];
    if (((a.of[ROOK] | a.of[CANNON]) & lines).any() || (a.of[KING] & file_bb[file_of(sq)]).any()) {
        int first[4], second[4];
        ray_blockers(sq, occ, first, second);
        for (int d = 0; d < 4; ++d) {
            if (first[d] >= 0 &&
                (a.of[ROOK].test(first[d]) || (d < 2 && a.of[KING].test(first[d])))) {
                return true;
            }
            if (second[d] >= 0 && a.of[CANNON].test(second[d])) return true;
        }
    }
    Bitboard knights = a.of[KNIGHT] & knight_attackers_bb[sq];
    while (knights.any()) {
        int k = knights.pop_lsb();
        if (!occ.test(knight_leg_of[k][sq])) return true;
    }
    if ((a.of[PAWN] & pawn_attackers_bb[side][sq]).any()) return true;
    Bitboard advisors = a.of[ADVISOR] & advisor_bb[sq];
    if (advisors.any() && (palace_bb[side].test(sq) || (advisors & ~a.facedown).any())) return true;
    Bitboard elephants = a.of[ELEPHANT] & elephant_bb[sq];
    if (!own_half_bb[side].test(sq)) elephants &= ~a.facedown;
    while (elephants.any()) {
        int k = elephants.pop_lsb();
        if (!occ.test(elephant_eye_of[sq][k])) return true;
    }
    return false;
}

bool Position::attacked_by_opponent(int side, int sq) const {
    return is_attacked(side ^ 1, sq, occupancy, colour_bb[side ^ 1], -1, 0);
}

bool Position::line_attacked(int king_sq, int direction, Bitboard occ, Bitboard attackers,
                             int removed, int placed) const {
    const Bitboard ray = ray_bb[king_sq][direction];
    const Bitboard line_pieces = (type_bb[ROOK] | type_bb[CANNON] | type_bb[KING]) & attackers;
    const bool placed_on_ray = removed >= 0 && is_line_mover(placed) && ray.test(removed);
    if ((line_pieces & ray).empty() && !placed_on_ray) return false;
    Bitboard blockers = occ & ray;
    if (blockers.empty()) return false;
    const bool upward = direction == 0 || direction == 2;
    auto next = [&] {
        int sq = upward ? blockers.lsb() : blockers.msb();
        blockers.reset(sq);
        return sq;
    };
    const bool along_file = direction < 2;
    int first = next();
    if (attackers.test(first)) {
        if (first == removed) {
            if (placed == ROOK || (placed == KING && along_file)) return true;
        } else if (type_bb[ROOK].test(first) || (type_bb[KING].test(first) && along_file)) {
            return true;
        }
    }
    if (blockers.empty()) return false;
    int second = next();
    if (!attackers.test(second)) return false;
    return second == removed ? placed == CANNON : type_bb[CANNON].test(second);
}

bool Position::is_legal(Move m) const {
    const int from = move_from(m), to = move_to(m), s = side_to_move, o = s ^ 1;
    Bitboard occ = occupancy;
    occ.reset(from);
    occ.set(to);
    Bitboard opponents = colour_bb[o];
    opponents.reset(to);
    if (piece_type(board[from]) == KING) return !is_attacked(o, to, occ, opponents, -1, 0);
    const int k = king_square[s];
    if (check_history.back()) return !is_attacked(o, k, occ, opponents, -1, 0);
    const int f_flags = king_zone_flags[from][k], t_flags = king_zone_flags[to][k];
    if (!((f_flags | t_flags) & KING_ZONE_LINE) && !(f_flags & KING_ZONE_DIAGONAL)) return true;
    if (f_flags & KING_ZONE_DIAGONAL) return !is_attacked(o, k, occ, opponents, -1, 0);
    const int d1 = line_direction[k][from];
    if (d1 >= 0 && line_attacked(k, d1, occ, opponents, -1, 0)) return false;
    const int d2 = line_direction[k][to];
    return d2 < 0 || d2 == d1 || !line_attacked(k, d2, occ, opponents, -1, 0);
}

bool Position::gives_check(Move m) const {
    const int from = move_from(m), to = move_to(m), s = side_to_move;
    const int type = piece_type(board[from]);
    if (type == FACE_DOWN) return false;
    const int k = king_square[s ^ 1];
    Bitboard occ = occupancy;
    occ.reset(from);
    occ.set(to);
    Bitboard own = colour_bb[s];
    own.reset(from);
    own.set(to);
    const int f_flags = king_zone_flags[from][k], t_flags = king_zone_flags[to][k];
    const bool no_contact = is_line_mover(type) || !(t_flags & KING_ZONE_NEAR);
    if ((f_flags | t_flags) & KING_ZONE_LINE) {
        if (!(f_flags & KING_ZONE_DIAGONAL) && no_contact) {
            const int d1 = line_direction[k][from];
            if (d1 >= 0 && line_attacked(k, d1, occ, own, to, type)) return true;
            const int d2 = line_direction[k][to];
            return d2 >= 0 && d2 != d1 && line_attacked(k, d2, occ, own, to, type);
        }
    } else if (!(f_flags & KING_ZONE_DIAGONAL) && no_contact) {
        return false;
    }
    return is_attacked(s, k, occ, own, to, type);
}

bool board_piece_attacks(const std::uint8_t board[90], int code, int from, int target) {
    const int side = piece_side(code);
    const int df = file_of(target) - file_of(from), dr = rank_of(target) - rank_of(from);
    const int adf = std::abs(df), adr = std::abs(dr);
    switch (piece_type(code)) {
        case KING: {
            bool in_palace = file_of(target) >= 3 && file_of(target) <= 5 &&
                             (side == RED ? target < 27 : target > 62);
            return in_palace && adf + adr == 1;
        }
        case ROOK:
            return pieces_between(board, from, target) == 0;
        case KNIGHT:
            if (adf == 2 && adr == 1) return board[from + (df > 0 ? 1 : -1)] == 0;
            if (adf == 1 && adr == 2) return board[from + (dr > 0 ? 9 : -9)] == 0;
            return false;
        case ELEPHANT:
            return adf == 2 && adr == 2 && board[(from + target) / 2] == 0;
        case ADVISOR:
            return adf == 1 && adr == 1;
        case CANNON: {
            int between = pieces_between(board, from, target);
            return between == (board[target] != 0 ? 1 : 0);
        }
        case PAWN:
            if (df == 0) return dr == (side == RED ? 1 : -1);
            return dr == 0 && adf == 1 && (side == RED ? from >= 45 : from < 45);
        default:
            return false;
    }
}

int pieces_between(const std::uint8_t board[90], int a, int b) {
    const int dir = line_direction[a][b];
    if (dir < 0) return -1;
    constexpr int unit[4] = {9, -9, 1, -1};
    int count = 0;
    for (int sq = a + unit[dir]; sq != b; sq += unit[dir]) count += board[sq] != 0;
    return count;
}

}  // namespace JQ_TIER_NS
}  // namespace jq
