#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/position/position.h"
#include "engine/position/position_testing.h"
#include "engine/position/reference_rules.h"

namespace {

using namespace jq;
using jq_testing::fen_position;

bool same_record(const PlyHistory& a, const PlyHistory& b) {
    return a.check_mask == b.check_mask && a.run == b.run && a.quiet_run == b.quiet_run &&
           a.kind == b.kind && a.run_known == b.run_known && a.from == b.from && a.to == b.to &&
           a.mover == b.mover && a.has_snapshot == b.has_snapshot &&
           a.snapshot_index == b.snapshot_index;
}

std::vector<int> sorted_list(const Position& pos, int side) {
    std::vector<int> list(pos.piece_list[side], pos.piece_list[side] + pos.piece_count[side]);
    std::sort(list.begin(), list.end());
    return list;
}

// Every field undo_move restores; the piece lists only as sets, their order may change after a
// capture, and list_index must follow the lists.
void expect_restored(const Position& a, const Position& b) {
    EXPECT_EQ(a.occupancy, b.occupancy);
    for (int s = 0; s < 2; ++s) {
        EXPECT_EQ(a.colour_bb[s], b.colour_bb[s]);
        EXPECT_EQ(sorted_list(a, s), sorted_list(b, s));
        EXPECT_EQ(0, std::memcmp(a.pool[s], b.pool[s], 6));
        EXPECT_EQ(a.pool_total[s], b.pool_total[s]);
        EXPECT_EQ(a.hidden_value[s], b.hidden_value[s]);
        EXPECT_EQ(a.facedown_count[s], b.facedown_count[s]);
        EXPECT_EQ(a.king_square[s], b.king_square[s]);
        for (int i = 0; i < b.piece_count[s]; ++i) EXPECT_EQ(b.list_index[b.piece_list[s][i]], i);
    }
    for (int t = 0; t < 9; ++t) EXPECT_EQ(a.type_bb[t], b.type_bb[t]);
    EXPECT_EQ(a.facedown_bb, b.facedown_bb);
    EXPECT_EQ(0, std::memcmp(a.board, b.board, 90));
    EXPECT_EQ(0, std::memcmp(a.origin, b.origin, sizeof a.origin));
    for (int sq = 0; sq < 90; ++sq) {
        if (!b.board[sq]) {
            EXPECT_EQ(b.list_index[sq], 255);
        }
    }
    EXPECT_EQ(a.side_to_move, b.side_to_move);
    EXPECT_EQ(a.plies_since_capture, b.plies_since_capture);
    EXPECT_EQ(a.game_ply, b.game_ply);
    EXPECT_EQ(a.key, b.key);
    EXPECT_EQ(a.pawn_key, b.pawn_key);
    EXPECT_EQ(a.setup_ok, b.setup_ok);
    EXPECT_EQ(a.key_history, b.key_history);
    EXPECT_EQ(a.check_history, b.check_history);
    EXPECT_EQ(a.move_history, b.move_history);
    ASSERT_EQ(a.ply_history.size(), b.ply_history.size());
    for (std::size_t i = 0; i < a.ply_history.size(); ++i) {
        EXPECT_TRUE(same_record(a.ply_history[i], b.ply_history[i])) << i;
    }
    ASSERT_EQ(a.snapshots.size(), b.snapshots.size());
    EXPECT_EQ(a.irreversible_index, b.irreversible_index);
}

// The derived parts of a position against their definitions.
void expect_consistent(const Position& pos) {
    Position rebuilt = pos;
    rebuilt.rebuild_state();
    EXPECT_EQ(rebuilt.occupancy, pos.occupancy);
    for (int t = 0; t < 9; ++t) EXPECT_EQ(rebuilt.type_bb[t], pos.type_bb[t]);
    EXPECT_EQ(rebuilt.facedown_bb, pos.facedown_bb);
    EXPECT_EQ(pos.key, jq_testing::key_from_scratch(pos));
    EXPECT_EQ(pos.pawn_key, jq_testing::pawn_key_from_scratch(pos));
    EXPECT_EQ(pos.key_history.back(), pos.key);
    EXPECT_EQ(pos.key_history.size(), pos.move_history.size() + 1);
    EXPECT_EQ(pos.ply_history.size(), pos.key_history.size());
    EXPECT_EQ(pos.check_history.size(), pos.key_history.size());
    jq_reference::Board ref = jq_testing::reference_board(pos);
    EXPECT_EQ(pos.check_history.back() != 0, jq_reference::in_check(ref, pos.side_to_move));
    for (int s = 0; s < 2; ++s) {
        int facedown = 0;
        for (int sq = 0; sq < 90; ++sq) {
            facedown += pos.board[sq] == make_piece(s, FACE_DOWN);
            if (pos.board[sq] == make_piece(s, KING)) {
                EXPECT_EQ(pos.king_square[s], sq);
            }
        }
        EXPECT_EQ(pos.facedown_count[s], facedown);
        EXPECT_EQ(pos.hidden_value[s], pool_hidden_value(pos.pool[s], pos.pool_total[s]));
        EXPECT_GE(pos.pool_total[s], pos.facedown_count[s]);
    }
    // The same position read from text has the same keys.
    Position read = fen_position(jq_testing::fen_of(pos));
    EXPECT_EQ(read.key, pos.key);
    EXPECT_EQ(read.pawn_key, pos.pawn_key);
}

Move random_identity(const Position& pos, Move m, std::mt19937_64& rng) {
    if (piece_type(pos.board[move_from(m)]) != FACE_DOWN) return m;
    std::vector<int> identities;
    for (int t = ROOK; t <= PAWN; ++t) {
        if (pos.pool[pos.side_to_move][t - 2]) identities.push_back(t);
    }
    return with_identity(m, identities[rng() % identities.size()]);
}

// Random games from the start, captures preferred so that games reach the endgame; every move
// is checked, undone, compared and made again, and the whole game is unwound at the end.
TEST(MakeMove, RandomPlayoutsStayConsistentAndUndoExactly) {
    std::mt19937_64 rng(5);
    const int saved_rule = chase_rule;
    for (int game = 0; game < 60; ++game) {
        chase_rule = game % 3;
        Position pos = fen_position(START_FEN);
        const Position start = pos;
        std::vector<std::pair<Move, UndoInfo>> played;
        for (int ply = 0; ply < 160; ++ply) {
            Move list[MAX_MOVES];
            const int n = pos.legal_moves(list);
            if (n == 0) break;
            Move captures[MAX_MOVES];
            int c = 0;
            for (int i = 0; i < n; ++i) {
                if (pos.board[move_to(list[i])]) captures[c++] = list[i];
            }
            Move m = c && rng() % 2 ? captures[rng() % c] : list[rng() % n];
            m = random_identity(pos, m, rng);
            const Position before = pos;
            const std::uint64_t predicted = pos.key_after(m);
            UndoInfo undo;
            pos.do_move(m, undo);
            ASSERT_EQ(pos.key, predicted) << move_to_uci(m);
            expect_consistent(pos);
            if (chase_rule != 2) {
                EXPECT_TRUE(pos.snapshots.empty());
                EXPECT_EQ(pos.ply_history.back().kind, PLY_PLAIN);
            }
            pos.undo_move(m, undo);
            expect_restored(before, pos);
            pos.do_move(m, undo);
            played.emplace_back(m, undo);
            if (testing::Test::HasFailure()) return;
        }
        while (!played.empty()) {
            pos.undo_move(played.back().first, played.back().second);
            played.pop_back();
        }
        expect_restored(start, pos);
    }
    chase_rule = saved_rule;
}

// Game records name captured identities too; the pools and keys must stay right.
TEST(MakeMove, HistoryMovesWithCapturedIdentities) {
    std::mt19937_64 rng(11);
    for (int game = 0; game < 30; ++game) {
        Position pos = fen_position(START_FEN);
        for (int ply = 0; ply < 120; ++ply) {
            Move list[MAX_MOVES];
            const int n = pos.legal_moves(list);
            if (n == 0) break;
            const Move m = list[rng() % n];
            const int s = pos.side_to_move;
            const int moved = move_identity(random_identity(pos, m, rng));
            int captured = 0;
            if (piece_type(pos.board[move_to(m)]) == FACE_DOWN && rng() % 2) {
                for (int t = ROOK; t <= PAWN && !captured; ++t) {
                    if (pos.pool[s ^ 1][t - 2]) captured = t;
                }
            }
            std::string reason;
            ASSERT_TRUE(pos.apply_history_move(m, moved, captured, &reason)) << reason;
            expect_consistent(pos);
            if (testing::Test::HasFailure()) return;
        }
    }
}

void play(Position& pos, const char* token) {
    std::string reason;
    EXPECT_TRUE(apply_move_token(pos, token, &reason)) << token << ": " << reason;
}

Move move_of(const char* text) {
    return make_move(square_of(text[0] - 'a', text[1] - '0'),
                     square_of(text[2] - 'a', text[3] - '0'));
}

TEST(MakeMove, RevealOfTheLastHiddenIdentity) {
    Position pos = fen_position("3k5/9/9/9/9/9/9/9/9/X2K5 w R1 0 1");
    const std::int16_t value = pos.hidden_value[RED];
    EXPECT_EQ(value, 900);
    const Move m = with_identity(move_of("a0a5"), ROOK);
    UndoInfo undo;
    pos.do_move(m, undo);
    EXPECT_EQ(pos.hidden_value[RED], 0);
    EXPECT_EQ(pos.pool_total[RED], 0);
    EXPECT_EQ(pos.board[move_to(m)], make_piece(RED, ROOK));
    EXPECT_EQ(pos.plies_since_capture, 1);
    EXPECT_EQ(pos.irreversible_index, 1);
    pos.undo_move(m, undo);
    EXPECT_EQ(pos.hidden_value[RED], value);
    EXPECT_EQ(pos.irreversible_index, 0);
}

TEST(MakeMove, CapturingAFaceDownPieceKeepsItsSecret) {
    Position pos = fen_position("4k4/9/9/x8/9/9/9/9/9/R2K5 w p1r1 0 1");
    UndoInfo undo;
    const Move m = move_of("a0a6");
    pos.do_move(m, undo);
    EXPECT_EQ(pos.facedown_count[BLACK], 0);
    EXPECT_EQ(pos.pool_total[BLACK], 2);
    EXPECT_EQ(pos.hidden_value[BLACK], 500);
    EXPECT_EQ(pos.plies_since_capture, 0);
    EXPECT_EQ(pos.irreversible_index, 1);
    EXPECT_EQ(pos.piece_count[BLACK], 1);
    pos.undo_move(m, undo);
    EXPECT_EQ(pos.facedown_count[BLACK], 1);
    EXPECT_EQ(pos.piece_count[BLACK], 2);
    EXPECT_EQ(pos.piece_list[BLACK][1], square_of(0, 6));  // the captured piece comes back last
}

TEST(MakeMove, QuietMovesCountAndCapturesReset) {
    Position pos = fen_position("4k4/9/9/9/9/9/9/9/9/R2K5 w - 5 1");
    UndoInfo undo;
    pos.do_move(move_of("a0a1"), undo);
    EXPECT_EQ(pos.plies_since_capture, 6);
    EXPECT_EQ(pos.game_ply, 1);
    EXPECT_EQ(pos.irreversible_index, 0);
}

TEST(MakeMove, CountersSaturate) {
    Position pos = fen_position("4k4/9/9/9/9/9/9/9/9/R2K5 b - 2147483647 1073741824");
    ASSERT_EQ(pos.game_ply, 2147483647);
    UndoInfo undo;
    const Move m = move_of("e9e8");
    pos.do_move(m, undo);
    EXPECT_EQ(pos.plies_since_capture, 2147483647);
    EXPECT_EQ(pos.game_ply, 2147483647);
    pos.undo_move(m, undo);
    EXPECT_EQ(pos.game_ply, 2147483647);
}

TEST(MakeMove, SkyRuleRecordsChecksAndQuietMoves) {
    const int saved_rule = chase_rule;
    chase_rule = 2;
    // Red's rook checks twice in a row: the second record holds the run and both origins.
    Position pos = fen_position("4k4/9/9/9/9/9/9/9/9/R2K5 w - 0 1");
    play(pos, "a0a9");
    ASSERT_EQ(pos.ply_history.back().kind, PLY_CHECK);
    EXPECT_EQ(pos.ply_history.back().run, 1);
    play(pos, "e9e8");
    EXPECT_EQ(pos.ply_history.back().kind, PLY_UNDECIDED);
    EXPECT_EQ(pos.ply_history.back().has_snapshot, 1);
    EXPECT_EQ(pos.ply_history.back().quiet_run, 1);
    EXPECT_EQ(pos.snapshots.size(), 1u);
    EXPECT_EQ(0, std::memcmp(pos.snapshots[0].board, pos.board, 90));
    play(pos, "a9a8");
    const PlyHistory& check = pos.ply_history.back();
    EXPECT_EQ(check.kind, PLY_CHECK);
    EXPECT_EQ(check.run, 2);
    EXPECT_EQ(check.run_known, 1);
    Bitboard origin_a0{};
    origin_a0.set(0);
    EXPECT_EQ(check.check_mask, origin_a0);  // the rook's origin, whatever square it stands on
    play(pos, "e8e9");
    play(pos, "d0d1");
    EXPECT_EQ(pos.ply_history.back().kind, PLY_UNDECIDED);
    EXPECT_EQ(pos.ply_history.back().quiet_run, 1);  // the mover's previous record was a check
    play(pos, "e9f9");
    EXPECT_EQ(pos.ply_history.back().quiet_run, 3);  // black's third undecided move in a row
    chase_rule = saved_rule;
}

TEST(MakeMove, CheckHintIsTakenOnce) {
    Position pos = fen_position("4k4/9/9/9/9/9/9/9/9/R2K5 w - 0 1");
    const Move m = move_of("a0a1");
    pos.check_hint_move = m;
    pos.check_hint_key = pos.key;
    pos.check_hint_length = static_cast<std::int32_t>(pos.key_history.size());
    pos.check_hint_flag = 1;  // deliberately wrong, to see that the hint is what is used
    UndoInfo undo;
    pos.do_move(m, undo);
    EXPECT_EQ(pos.check_history.back(), 1);
    EXPECT_EQ(pos.check_hint_move, 0u);
    pos.undo_move(m, undo);
    EXPECT_EQ(pos.check_hint_move, 0u);
    pos.do_move(m, undo);
    EXPECT_EQ(pos.check_history.back(), 0);
}

TEST(MakeMove, CopiesAreUnaffectedByMovesOnTheOriginal) {
    Position pos = fen_position(START_FEN);
    const Position copy = pos;
    UndoInfo undo;
    const Move m = with_identity(move_of("b2e2"), CANNON);
    pos.do_move(m, undo);
    EXPECT_EQ(copy.key_history.size(), 1u);
    EXPECT_EQ(copy.board[19], make_piece(RED, FACE_DOWN));
    EXPECT_EQ(copy.pool_total[RED], 15);
    pos.undo_move(m, undo);
    expect_restored(copy, pos);
}

TEST(MakeMove, KeyAfterCoversEveryKindOfMove) {
    struct Case {
        const char* fen;
        const char* move;
        int identity;
    } cases[] = {
        {"4k4/9/9/9/9/9/9/9/9/R2K5 w - 0 1", "a0a5", 0},          // quiet
        {"4k4/9/9/p8/9/9/9/9/9/R2K5 w - 0 1", "a0a6", 0},         // capture
        {"4k4/9/9/9/9/9/9/9/9/X2K5 w R1N1 0 1", "a0a5", KNIGHT},  // reveal
        {"4k4/9/9/x8/9/9/9/9/9/X2K5 w R1p1 0 1", "a0a6", ROOK},   // reveal and capture
    };
    for (const Case& c : cases) {
        Position pos = fen_position(c.fen);
        Move m = move_of(c.move);
        if (c.identity) m = with_identity(m, c.identity);
        const std::uint64_t predicted = pos.key_after(m);
        UndoInfo undo;
        pos.do_move(m, undo);
        EXPECT_EQ(pos.key, predicted) << c.fen;
        EXPECT_EQ(pos.key, jq_testing::key_from_scratch(pos)) << c.fen;
    }
}

}  // namespace
