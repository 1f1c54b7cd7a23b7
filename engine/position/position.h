#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/bitboard.h"
#include "engine/position/board.h"

namespace jq {
inline namespace JQ_TIER_NS {

// What the move into a position did, for the repetition and chase rules; entry 0 stands for the
// set-up position. The chase rules complete `kind`, `run` and `run_known` of candidates lazily.
struct PlyHistory {
    Bitboard check_mask;  // origin squares of the mover's checking pieces over its check run
    std::uint16_t run;    // check run length, or chase run length once run_known
    std::int16_t quiet_run;
    std::uint8_t kind;  // PLY_PLAIN, PLY_CHECK, PLY_CHASE or PLY_UNDECIDED
    std::uint8_t run_known;
    std::uint8_t from;  // the move's squares and side, for PLY_UNDECIDED
    std::uint8_t to;
    std::uint8_t mover;
    std::uint8_t has_snapshot;
    std::int32_t snapshot_index;
};
inline constexpr std::uint8_t PLY_PLAIN = 0;
inline constexpr std::uint8_t PLY_CHECK = 1;
inline constexpr std::uint8_t PLY_CHASE = 2;
inline constexpr std::uint8_t PLY_UNDECIDED = 3;

// The board after a quiet move under the sky rule; the last six bytes stay zero.
struct BoardSnapshot {
    std::uint8_t board[96];
};

// The chase rule in force: 0 none, 1 default, 2 sky rule. Changed only while no search runs.
extern int chase_rule;

// Verdicts on a repeated position, for the side to move.
inline constexpr int REPETITION_NONE = 0;
inline constexpr int REPETITION_DRAW = 1;
inline constexpr int REPETITION_WIN = 2;   // the opponent is the offender
inline constexpr int REPETITION_LOSS = 3;  // the side to move is the offender

// What do_move changed that undo_move cannot recompute.
struct UndoInfo {
    std::uint64_t prev_key;
    std::uint8_t captured;  // code of the captured piece, 0 when none
    std::uint8_t revealed;  // identity index of a revealed mover, 255 when no reveal
    std::int32_t prev_plies_since_capture;
    std::int32_t prev_game_ply;
    std::int32_t prev_irreversible_index;  // 32 bits: game records may run past 32767 plies
    std::uint64_t prev_pawn_key;
    std::uint16_t moved_origin;
    std::uint16_t captured_origin;
    std::int16_t prev_hidden_value;  // of the mover's side, before a reveal
};

inline constexpr char START_FEN[] =
    "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX w R2A2C2P5N2B2r2a2c2p5n2b2 0 1";

// Average material of one hidden identity of a pool, 0 for an empty pool.
int pool_hidden_value(const std::uint8_t pool[6], int pool_total);

struct FeatureDelta;  // the evaluation's record of what a move changes (engine/eval/features.h)

// One Jieqi game state with its history since set-up. Set up by set_fen and finish_setup, then
// changed only by moves and their undos in last-in first-out order.
struct Position {
    Bitboard occupancy{};
    Bitboard colour_bb[2]{};
    Bitboard type_bb[9]{};  // a face-down piece is entered under its start identity
    Bitboard facedown_bb{};
    std::uint8_t board[90]{};
    std::int32_t side_to_move = RED;
    std::uint8_t pool[2][6]{};
    std::uint8_t pool_total[2]{};
    std::int16_t hidden_value[2]{};
    std::uint8_t facedown_count[2]{};
    std::int8_t king_square[2] = {-1, -1};
    std::int32_t plies_since_capture = 0;
    std::int32_t game_ply = 0;
    std::uint8_t piece_list[2][16]{};
    std::uint8_t piece_count[2]{};
    std::uint8_t list_index[90]{};
    std::uint64_t key = 0;
    std::uint8_t setup_ok = 0;
    std::uint64_t pawn_key = 0;
    std::vector<std::uint64_t> key_history;
    std::vector<std::uint8_t> check_history;
    std::vector<std::int32_t> move_history;
    std::vector<PlyHistory> ply_history;
    std::vector<BoardSnapshot> snapshots;
    std::uint16_t origin[90]{};  // 1 + the set-up square of the piece standing here, 0 if empty
    std::int32_t irreversible_index = 0;
    std::uint32_t check_hint_move = 0;
    std::uint64_t check_hint_key = 0;
    std::int32_t check_hint_length = 0;
    std::uint8_t check_hint_flag = 0;

    // An empty position with room for 1024 plies of history; set it up before use.
    Position();

    // Reads an extended FEN: board, side, pools, halfmove clock, fullmove number. On refusal
    // returns false with the reason; a refusal after the counters leaves the position unusable.
    // Follow every call with finish_setup.
    bool set_fen(const std::string& fen, std::string* reason);

    // Recomputes the bitboards from `board` (building the bitboard tables on first use).
    void rebuild_state();
    // Completes a set-up, successful or not: bitboards, setup_ok, hidden_value, pawn_key.
    void finish_setup();

    // Move generation into a caller's array of MAX_MOVES; each returns the number written.
    // Moves of face-down pieces carry no identity. No generator captures a king.
    int generate_moves(Move* list) const;
    int generate_captures(Move* list) const;  // captures of non-king pieces
    int legal_moves(Move* list) const;
    int count_legal_moves() const;   // the number legal_moves would write
    bool is_legal(Move m) const;     // for a pseudo-legal move
    bool gives_check(Move m) const;  // false for a face-down mover

    // Plays a legal move; a face-down mover's move carries an identity left in its pool.
    void do_move(Move m, UndoInfo& undo);
    // Takes back the last move played, with the same move and record.
    void undo_move(Move m, const UndoInfo& undo);
    // The key do_move(m) would give.
    std::uint64_t key_after(Move m) const;
    // What playing the legal move `m` changes in the active net's features; defined with the
    // features in engine/eval, so only code linked with the evaluation calls it.
    void feature_delta(Move m, FeatureDelta& delta) const;

    // Plays one move of a game record (from + 128 * to) with the identity a face-down mover
    // turned out to have and, when known, the identity of a captured face-down piece (0 when
    // none). Refuses with a reason and leaves the position unchanged when the move does not fit.
    bool apply_history_move(unsigned move, int moved_identity, int captured_identity,
                            std::string* reason);

    // Leaves of the legal move tree to `depth`, each reveal taking the first identity in the pool.
    std::uint64_t perft(int depth);

    // Does `side` attack `sq`, with pieces of `attackers` blocking as `occupancy` says? The
    // piece on `removed` (or -1) does not attack; when `placed` is a type, `removed` holds an
    // attacking face-up piece of that type instead.
    bool is_attacked(int side, int sq, Bitboard occupancy, Bitboard attackers, int removed,
                     int placed) const;
    bool attacked_by_opponent(int side, int sq) const;
    // The same test along one ray from a king square.
    bool line_attacked(int king_sq, int direction, Bitboard occupancy, Bitboard attackers,
                       int removed, int placed) const;

    // Repetition and chase verdicts (repetition.cpp). They decide undecided history entries
    // and chase runs as they go and store them; nothing else changes.

    // The verdict on the current position: REPETITION_NONE, _DRAW, _WIN or _LOSS.
    int repetition_verdict();
    // The kind of ply_history entry `index`, deciding a candidate: PLY_CHASE or PLY_PLAIN, or
    // PLY_CHECK for a check entry.
    int is_chase_move(int index);
    // The number of consecutive chasing moves of one side ending at chase entry `index`.
    std::uint16_t chase_run_length(int index);
    // The default rule on the cycle from key_history[cycle_start] to now: REPETITION_WIN or
    // REPETITION_LOSS for a perpetual chase by one side, REPETITION_NONE when it decides nothing.
    int default_chase_verdict(int cycle_start);
};

// Attack test of one face-up piece code on a plain board (face-down codes answer false).
bool board_piece_attacks(const std::uint8_t board[90], int code, int from, int target);
// Occupied squares strictly between a and b; -1 when a = b or they share no file or rank.
int pieces_between(const std::uint8_t board[90], int a, int b);

}  // namespace JQ_TIER_NS
}  // namespace jq
