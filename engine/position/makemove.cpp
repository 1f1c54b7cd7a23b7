#include <cstring>
#include <limits>

#include "engine/position/position.h"
#include "engine/position/tables.h"
#include "engine/position/zobrist.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

// Counters stop at their largest value instead of overflowing.
template <typename T>
T saturating_increment(T value) {
    return value == std::numeric_limits<T>::max() ? value : static_cast<T>(value + 1);
}

inline bool in_pawn_key(int code) {
    return piece_type(code) == PAWN || piece_type(code) == FACE_DOWN;
}

}  // namespace

void Position::do_move(Move m, UndoInfo& undo) {
    const int s = side_to_move, o = s ^ 1, from = move_from(m), to = move_to(m);
    const int mover = board[from], captured = board[to];
    const bool reveal = piece_type(mover) == FACE_DOWN;

    undo.prev_key = key;
    undo.captured = static_cast<std::uint8_t>(captured);
    undo.revealed = 255;
    undo.prev_plies_since_capture = plies_since_capture;
    undo.prev_game_ply = game_ply;
    undo.prev_irreversible_index = irreversible_index;
    undo.prev_pawn_key = pawn_key;
    undo.moved_origin = origin[from];
    undo.captured_origin = captured ? origin[to] : 0;

    occupancy.reset(from);
    if (captured) {
        colour_bb[o].reset(to);
        facedown_bb.reset(to);
        type_bb[entered_type(captured, to)].reset(to);
    } else {
        occupancy.set(to);
    }
    colour_bb[s].reset(from);
    colour_bb[s].set(to);
    int moved_type;
    if (reveal) {
        moved_type = move_identity(m);
        facedown_bb.reset(from);
        type_bb[start_identity[s][from]].reset(from);
    } else {
        moved_type = piece_type(mover);
        type_bb[moved_type].reset(from);
    }
    type_bb[moved_type].set(to);

    if (captured) {
        key ^= zobrist_piece[captured][to];
        if (in_pawn_key(captured)) pawn_key ^= zobrist_piece[captured][to];
        if (piece_type(captured) == FACE_DOWN) --facedown_count[o];
        const int slot = list_index[to];
        const int last = piece_list[o][--piece_count[o]];
        piece_list[o][slot] = static_cast<std::uint8_t>(last);
        list_index[last] = static_cast<std::uint8_t>(slot);
        list_index[to] = 255;
    }
    key ^= zobrist_piece[mover][from];
    if (in_pawn_key(mover)) pawn_key ^= zobrist_piece[mover][from];

    const int slot = list_index[from];
    piece_list[s][slot] = static_cast<std::uint8_t>(to);
    list_index[to] = static_cast<std::uint8_t>(slot);
    list_index[from] = 255;
    board[to] = static_cast<std::uint8_t>(mover);
    board[from] = 0;
    origin[to] = origin[from];
    origin[from] = 0;
    if (moved_type == KING) king_square[s] = static_cast<std::int8_t>(to);

    if (reveal) {
        const int identity = moved_type - 2, n = pool[s][identity];
        board[to] = make_piece(s, moved_type);
        undo.prev_hidden_value = hidden_value[s];
        key ^= zobrist_pool[s][identity][n] ^ zobrist_pool[s][identity][n - 1];
        pool[s][identity] = static_cast<std::uint8_t>(n - 1);
        --pool_total[s];
        hidden_value[s] = static_cast<std::int16_t>(pool_hidden_value(pool[s], pool_total[s]));
        --facedown_count[s];
        undo.revealed = static_cast<std::uint8_t>(identity);
    }
    key ^= zobrist_piece[board[to]][to];
    if (moved_type == PAWN) pawn_key ^= zobrist_piece[board[to]][to];

    key ^= zobrist_side;
    plies_since_capture = captured ? 0 : saturating_increment(plies_since_capture);
    game_ply = saturating_increment(game_ply);
    side_to_move = o;
    key_history.push_back(key);

    // Whether the new side to move is in check: the search's hint when it asked about this
    // move here, else the king-zone pre-test, the single-ray tests and, only when needed, the
    // full attack test.
    bool in_check;
    if (check_hint_move == m && check_hint_key == undo.prev_key &&
        check_hint_length + 1 == static_cast<std::int32_t>(key_history.size())) {
        in_check = check_hint_flag;
        check_hint_move = 0;
    } else {
        const int k = king_square[o];
        const Bitboard attackers = colour_bb[s];
        auto full_test = [&] { return is_attacked(s, k, occupancy, attackers, -1, 0); };
        const int f_flags = king_zone_flags[from][k], t_flags = king_zone_flags[to][k];
        const bool no_contact = is_line_mover(moved_type) || !(t_flags & KING_ZONE_NEAR);
        if (!setup_ok || (f_flags & KING_ZONE_DIAGONAL)) {
            in_check = full_test();
        } else if ((f_flags | t_flags) & KING_ZONE_LINE) {
            if (no_contact) {
                const int d1 = line_direction[k][from], d2 = line_direction[k][to];
                if (d1 >= 0 && line_attacked(k, d1, occupancy, attackers, -1, 0)) {
                    in_check = true;
                } else {
                    in_check =
                        d2 >= 0 && d2 != d1 && line_attacked(k, d2, occupancy, attackers, -1, 0);
                }
            } else {
                in_check = full_test();
            }
        } else {
            in_check = !no_contact && full_test();
        }
    }
    check_history.push_back(in_check);
    move_history.push_back(static_cast<std::int32_t>(m & 0x3FFF));

    // The record for the repetition and chase rules; the mover's previous record is two back.
    PlyHistory record{};
    record.run_known = 1;
    const PlyHistory* previous =
        ply_history.size() >= 3 ? &ply_history[ply_history.size() - 2] : nullptr;
    if (!captured && !reveal && chase_rule == 2) {
        const int k = king_square[o];
        Bitboard checkers{};
        if (in_check && k >= 0) {
            for (int i = 0; i < piece_count[s]; ++i) {
                const int x = piece_list[s][i], type = piece_type(board[x]);
                const int as = type == FACE_DOWN ? start_identity[s][x] : type;
                const bool checks =
                    as == KING ? pieces_between(board, x, k) == 0
                               : x != k && board_piece_attacks(board, make_piece(s, as), x, k);
                if (checks) checkers.set(origin[x] ? origin[x] - 1 : x);
            }
        }
        if (checkers.any()) {
            record.kind = PLY_CHECK;
            record.check_mask = checkers;
            record.run = 1;
            if (previous && previous->kind == PLY_CHECK) {
                record.check_mask |= previous->check_mask;
                record.run = saturating_increment(previous->run);
            }
        } else {
            BoardSnapshot snapshot{};
            std::memcpy(snapshot.board, board, sizeof board);
            snapshots.push_back(snapshot);
            record.kind = PLY_UNDECIDED;
            record.run_known = 0;
            record.from = static_cast<std::uint8_t>(from);
            record.to = static_cast<std::uint8_t>(to);
            record.mover = static_cast<std::uint8_t>(s);
            record.has_snapshot = 1;
            record.snapshot_index = static_cast<std::int32_t>(snapshots.size() - 1);
            record.quiet_run = 1;
            if (previous && (previous->kind == PLY_CHASE || previous->kind == PLY_UNDECIDED)) {
                record.quiet_run = saturating_increment(previous->quiet_run);
            }
        }
    }
    ply_history.push_back(record);

    if (captured || reveal) irreversible_index = static_cast<std::int32_t>(key_history.size() - 1);
}

void Position::undo_move(Move m, const UndoInfo& undo) {
    const int s = side_to_move ^ 1, o = side_to_move, from = move_from(m), to = move_to(m);
    const int captured = undo.captured;
    key_history.pop_back();
    check_history.pop_back();
    move_history.pop_back();
    if (ply_history.back().has_snapshot) snapshots.pop_back();
    ply_history.pop_back();
    side_to_move = s;

    occupancy.set(from);
    if (!captured) occupancy.reset(to);
    colour_bb[s].reset(to);
    colour_bb[s].set(from);
    int mover = board[to];
    if (undo.revealed == 255) {
        type_bb[piece_type(mover)].reset(to);
        type_bb[piece_type(mover)].set(from);
        if (piece_type(mover) == KING) king_square[s] = static_cast<std::int8_t>(from);
    } else {
        type_bb[undo.revealed + 2].reset(to);
        facedown_bb.set(from);
        type_bb[start_identity[s][from]].set(from);
        ++pool[s][undo.revealed];
        ++pool_total[s];
        hidden_value[s] = undo.prev_hidden_value;
        ++facedown_count[s];
        mover = make_piece(s, FACE_DOWN);
    }
    if (captured) {
        colour_bb[o].set(to);
        if (piece_type(captured) == FACE_DOWN) facedown_bb.set(to);
        type_bb[entered_type(captured, to)].set(to);
    }

    const int slot = list_index[to];
    piece_list[s][slot] = static_cast<std::uint8_t>(from);
    list_index[from] = static_cast<std::uint8_t>(slot);
    list_index[to] = 255;
    board[from] = static_cast<std::uint8_t>(mover);
    board[to] = 0;
    origin[from] = undo.moved_origin;
    origin[to] = 0;
    if (captured) {
        board[to] = static_cast<std::uint8_t>(captured);
        origin[to] = undo.captured_origin;
        piece_list[o][piece_count[o]] = static_cast<std::uint8_t>(to);
        list_index[to] = piece_count[o]++;
        if (piece_type(captured) == FACE_DOWN) ++facedown_count[o];
    }

    key = undo.prev_key;
    pawn_key = undo.prev_pawn_key;
    plies_since_capture = undo.prev_plies_since_capture;
    game_ply = undo.prev_game_ply;
    irreversible_index = undo.prev_irreversible_index;
}

std::uint64_t Position::key_after(Move m) const {
    const int s = side_to_move, from = move_from(m), to = move_to(m);
    int code = board[from];
    std::uint64_t k = key ^ zobrist_side ^ zobrist_piece[code][from];
    if (board[to]) k ^= zobrist_piece[board[to]][to];
    if (piece_type(code) == FACE_DOWN) {
        const int identity = move_identity(m) - 2, n = pool[s][identity];
        k ^= zobrist_pool[s][identity][n] ^ zobrist_pool[s][identity][n - 1];
        code = make_piece(s, move_identity(m));
    }
    return k ^ zobrist_piece[code][to];
}

}  // namespace JQ_TIER_NS
}  // namespace jq
