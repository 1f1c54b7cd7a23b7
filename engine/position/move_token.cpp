#include "engine/position/move_token.h"

#include "engine/position/tables.h"
#include "engine/position/zobrist.h"

namespace jq {
inline namespace JQ_TIER_NS {

namespace {

bool refuse(std::string* reason, std::string text) {
    if (reason) *reason = std::move(text);
    return false;
}

bool is_identity(int identity) {
    return identity >= ROOK && identity <= PAWN;
}

}  // namespace

bool parse_identity_letter(std::string* reason, char letter, int side, int& identity,
                           const char* name) {
    const bool lower = letter >= 'a' && letter <= 'z';
    const char upper = lower ? static_cast<char>(letter - 'a' + 'A') : letter;
    for (int type = ROOK; type <= PAWN; ++type) {
        if (PIECE_LETTERS[type] != upper) continue;
        if (lower != (side == BLACK)) {
            return refuse(reason, std::string("wrong color for ") + name + " identity suffix");
        }
        identity = type;
        return true;
    }
    return refuse(reason, std::string("invalid ") + name + " identity suffix");
}

bool Position::apply_history_move(unsigned move, int moved_identity, int captured_identity,
                                  std::string* reason) {
    const Move code = move & 0x3FFF;
    const int s = side_to_move, o = s ^ 1, from = move_from(code), to = move_to(code);
    if (from >= 90 || board[from] == 0 || piece_side(board[from]) != s) {
        return refuse(reason, "no piece of side to move on origin");
    }
    Move legal[MAX_MOVES];
    const int n = legal_moves(legal);
    bool found = false;
    for (int i = 0; i < n && !found; ++i) found = legal[i] == code;
    if (!found) return refuse(reason, "illegal move in history");

    Move m = code;
    if (piece_type(board[from]) == FACE_DOWN) {
        if (moved_identity == 0) return refuse(reason, "face-down mover without reveal");
        if (!is_identity(moved_identity) || pool[s][moved_identity - 2] == 0) {
            return refuse(reason, "reveal not in pool");
        }
        m = with_identity(code, moved_identity);
    }
    UndoInfo undo;
    if (captured_identity == 0) {
        do_move(m, undo);
        return true;
    }
    if (piece_type(board[to]) != FACE_DOWN || !is_identity(captured_identity) ||
        pool[o][captured_identity - 2] == 0) {
        return refuse(reason, "captured identity is absent from the pool");
    }
    do_move(m, undo);
    // The captured piece's identity is known now: it leaves the owner's pool.
    const int identity = captured_identity - 2, count = pool[o][identity];
    key ^= zobrist_pool[o][identity][count] ^ zobrist_pool[o][identity][count - 1];
    pool[o][identity] = static_cast<std::uint8_t>(count - 1);
    --pool_total[o];
    hidden_value[o] = static_cast<std::int16_t>(pool_hidden_value(pool[o], pool_total[o]));
    key_history.back() = key;
    return true;
}

Move coordinate_move(std::string_view token) {
    auto file_ok = [](char c) { return c >= 'a' && c <= 'i'; };
    auto rank_ok = [](char c) { return c >= '0' && c <= '9'; };
    if (token.size() < 4 || !file_ok(token[0]) || !rank_ok(token[1]) || !file_ok(token[2]) ||
        !rank_ok(token[3])) {
        return MOVE_NONE;
    }
    return make_move(square_of(token[0] - 'a', token[1] - '0'),
                     square_of(token[2] - 'a', token[3] - '0'));
}

bool apply_move_token(Position& pos, std::string_view token, std::string* reason) {
    if (token.size() < 4 || token.size() > 6) {
        return refuse(reason, "move token must contain four coordinates and valid identities");
    }
    const Move code = coordinate_move(token);
    if (code == MOVE_NONE) return refuse(reason, "bad move token");
    const int from = move_from(code), to = move_to(code);

    const bool hidden_mover = piece_type(pos.board[from]) == FACE_DOWN;
    const bool hidden_target = piece_type(pos.board[to]) == FACE_DOWN;
    const std::size_t length = token.size();
    const bool fits = hidden_mover ? length == 5 || (hidden_target && length == 6)
                                   : length == 4 || (hidden_target && length == 5);
    if (!fits) return refuse(reason, "identity suffix does not match the hidden move/capture");

    int moved = 0, captured = 0;
    std::size_t next = 4;
    if (hidden_mover &&
        !parse_identity_letter(reason, token[next++], pos.side_to_move, moved, "moved-dark")) {
        return false;
    }
    if (hidden_target && next < length &&
        !parse_identity_letter(reason, token[next], pos.side_to_move ^ 1, captured,
                               "captured-dark")) {
        return false;
    }
    return pos.apply_history_move(code, moved, captured, reason);
}

}  // namespace JQ_TIER_NS
}  // namespace jq
