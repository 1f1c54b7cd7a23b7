#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/position/chase.h"
#include "engine/position/chase_reference.h"
#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/position/position.h"
#include "engine/position/position_testing.h"

namespace {

using namespace jq;

constexpr int NONE = 0, DEFAULT = 1, SKY = 2;

// Sets the chase rule for one test and puts the former one back.
class ChaseRule {
  public:
    explicit ChaseRule(int rule) { chase_rule = rule; }
    ~ChaseRule() { chase_rule = saved_; }

  private:
    int saved_ = chase_rule;
};

// The position after the move tokens, played under the chase rule in force.
Position play(const std::string& fen, const std::string& moves) {
    Position pos = jq_testing::fen_position(fen);
    std::istringstream in(moves);
    std::string token, reason;
    while (in >> token) {
        if (!apply_move_token(pos, token, &reason))
            throw std::invalid_argument(token + ": " + reason);
    }
    return pos;
}

// Red rook on h2 and black knight on g6; the rook attacks the knight anew with each move.
constexpr char KNIGHT_CHASE[] = "4k4/9/9/6n2/9/9/9/7R1/9/3K5 w - 0 1";
constexpr char KNIGHT_CHASE_MOVES[] = "h2g2 g6h8 g2h2 h8g6";

// A cannon that flees along its rank from a rook that follows it: the cannon leaves g7 for f7,
// shuttles between h7 and f7 `shuttles` times, and comes back to g7 from f7 or, one shuttle
// move later, from h7; every rook move attacks it anew.
std::string cannon_flight(int shuttles, bool from_h7) {
    std::string moves = "g7f7 g2f2";
    for (int i = 0; i < shuttles; ++i) moves += " f7h7 f2h2 h7f7 h2f2";
    return moves + (from_h7 ? " f7h7 f2h2 h7g7 h2g2" : " f7g7 f2g2");
}
constexpr char CANNON_FLIGHT[] = "4k4/9/6c2/9/9/9/9/6R2/9/3K5 b - 0 1";

struct VerdictCase {
    const char* name;
    const char* fen;
    std::string moves;
    int verdict[3];  // under the rules none, default and sky
};

const VerdictCase VERDICT_CASES[] = {
    {"four keys only", KNIGHT_CHASE, "h2g2 g6h8 g2h2", {0, 0, 0}},
    {"no earlier equal key", KNIGHT_CHASE, "h2g2 g6h8 g2h2 h8g6 d0d1", {0, 0, 0}},
    {"perpetual check by the side to move",
     "4k4/R8/9/9/9/9/9/9/9/3K5 w - 0 1",
     "a8a9 e9e8 a9a8 e8e9",
     {3, 3, 3}},
    {"perpetual check by the opponent",
     "R3k4/9/9/9/9/9/9/9/9/3K5 b - 0 1",
     "e9e8 a9a8 e8e9 a8a9",
     {2, 2, 2}},
    {"both sides check on every move",
     "9/4k4/5r3/9/9/5c3/9/4R4/2n2K3/2R1C4 b - 0 1",
     "f4e4 e2f2 e4f4 f2e2",
     {1, 1, 1}},
    {"one check, not perpetual",
     "4k4/9/R8/9/9/9/9/9/9/3K5 w - 0 1",
     "a7a9 e9e8 a9a7 e8e9",
     {1, 1, 1}},
    {"perpetual chase with one check",
     "9/3k5/9/9/4n4/9/6R2/5K3/9/9 w - 0 1",
     "g3e3 e5g4 e3g3 g4e5",
     {1, 1, 1}},
    {"rook chases a knight, chaser to move", KNIGHT_CHASE, KNIGHT_CHASE_MOVES, {1, 3, 3}},
    {"rook chases a knight, chased side to move",
     "4k4/9/9/6n2/9/9/9/6R2/9/3K5 b - 0 1",
     "g6h8 g2h2 h8g6 h2g2",
     {1, 2, 2}},
    {"rook keeps attacking a standing knight",
     "4k4/9/9/6n2/9/9/9/6R2/9/3K5 w - 0 1",
     "g2g1 e9e8 g1g2 e8e9",
     {1, 1, 1}},
    {"the knight is protected",
     "4k4/6r2/9/6n2/9/9/9/7R1/9/3K5 w - 0 1",
     KNIGHT_CHASE_MOVES,
     {1, 1, 1}},
    {"rook chases a rook that takes back",
     "4k4/9/9/6r2/9/9/9/7R1/9/3K5 w - 0 1",
     "h2g2 g6h6 g2h2 h6g6",
     {1, 1, 1}},
    {"knight chases a protected rook",
     "r3k4/9/9/r1N6/9/9/9/9/9/2R2K3 w - 0 1",
     "c6b4 a6a5 b4c6 a5a6",
     {1, 3, 3}},
    {"rook chases a crossed pawn",
     "4k4/9/9/9/9/9/2p6/9/3R5/5K3 w - 0 1",
     "d1c1 c3d3 c1d1 d3c3",
     {1, 3, 3}},
    {"one attack on a crossed pawn",
     "4k4/9/9/9/9/2p6/9/9/R8/3K5 w - 0 1",
     "a1c1 e9e8 c1a1 e8e9",
     {1, 1, 3}},
    {"one attack on a pawn at home",
     "4k4/9/9/2p6/9/9/9/9/R8/3K5 w - 0 1",
     "a1c1 e9e8 c1a1 e8e9",
     {1, 1, 1}},
    {"each side attacks a pawn once",
     "4k4/8r/9/9/6P2/2p6/9/9/R8/3K5 w - 0 1",
     "a1c1 i8g8 c1a1 g8i8",
     {1, 1, 1}},
    {"a face-down rook point is chased",
     "x3k4/9/2b6/9/2N6/9/9/9/9/3K5 w r 0 1",
     "c5b7 e9e8 b7c5 e8e9",
     {1, 1, 3}},
    {"a revealed knight is not",
     "n3k4/9/2b6/9/2N6/9/9/9/9/3K5 w - 0 1",
     "c5b7 e9e8 b7c5 e8e9",
     {1, 1, 1}},
    {"a face-down rook point chases",
     "4k4/9/9/9/n8/9/9/9/A8/X2K5 w R 0 1",
     "a1b2 e9e8 b2a1 e8e9",
     {1, 1, 3}},
    {"the rook chases two knights by turns",
     "4k4/9/9/2n3n2/9/9/9/2R6/9/3K5 w - 0 1",
     "c2g2 e9e8 g2c2 e8e9",
     {1, 1, 3}},
    {"a cycle from the last capture",
     "4k4/9/9/6n2/9/9/9/6p2/9/3K2R2 w - 0 1",
     "g0g2 g6h8 g2h2 h8g6 h2g2",
     {1, 2, 2}},
    {"a cycle from the last reveal",
     "4k4/9/9/7n1/9/9/9/9/9/3K2X2 w R1 0 1",
     "g0i2R e9e8 i2h2 e8e9 h2i2",
     {1, 1, 2}},
    {"a knight and a rook chase each other",
     "5k3/9/9/9/9/4N1r2/9/9/9/3K5 w - 0 1",
     "e4f6 g4f4 f6h5 f4f5 h5g3 f5g5 g3e4 g5g4",
     {1, 1, 1}},
    {"a chase cycle of 240 plies", CANNON_FLIGHT, cannon_flight(59, false), {1, 2, 2}},
    {"a chase cycle of 242 plies", CANNON_FLIGHT, cannon_flight(59, true), {1, 1, 2}},
};

int verdict_of(const VerdictCase& c, int rule) {
    ChaseRule set(rule);
    Position pos = play(c.fen, c.moves);
    return pos.repetition_verdict();
}

TEST(RepetitionVerdict, UnderEachChaseRule) {
    for (const VerdictCase& c : VERDICT_CASES) {
        for (int rule : {NONE, DEFAULT, SKY}) {
            EXPECT_EQ(verdict_of(c, rule), c.verdict[rule]) << c.name << ", rule " << rule;
        }
    }
}

TEST(RepetitionVerdict, ACheckSettlesTheCycleBeforeAnyChase) {
    ChaseRule set(DEFAULT);
    Position pos = play("9/3k5/9/9/4n4/9/6R2/5K3/9/9 w - 0 1", "g3e3 e5g4 e3g3 g4e5");
    EXPECT_EQ(pos.default_chase_verdict(0), REPETITION_LOSS);
    EXPECT_EQ(pos.repetition_verdict(), REPETITION_DRAW);
}

// Histories that legal play cannot give: an equal key two plies back, a cycle reaching back
// over the last irreversible move.
TEST(RepetitionVerdict, LooksOnlyFourPliesBackAndNotPastTheIrreversibleMove) {
    ChaseRule set(DEFAULT);
    Position pos = play(KNIGHT_CHASE, KNIGHT_CHASE_MOVES);
    ASSERT_EQ(pos.repetition_verdict(), REPETITION_LOSS);
    pos.irreversible_index = 1;
    EXPECT_EQ(pos.repetition_verdict(), REPETITION_NONE);

    Position two_back = play(KNIGHT_CHASE, "h2g2 g6h8 g2h2 h8g6 d0d1");
    two_back.key_history[3] = two_back.key;
    EXPECT_EQ(two_back.repetition_verdict(), REPETITION_NONE);
}

TEST(RepetitionVerdict, TakesTheMostRecentCycle) {
    ChaseRule set(SKY);
    // The rook chases in the first cycle only; the king then shuffles through a second one.
    Position pos = play(KNIGHT_CHASE, std::string(KNIGHT_CHASE_MOVES) + " d0d1 e9e8 d1d0 e8e9");
    EXPECT_EQ(pos.repetition_verdict(), REPETITION_DRAW);
}

TEST(DefaultChaseVerdict, GivesUpOnCyclesLongerThan240Plies) {
    ChaseRule set(DEFAULT);
    std::string moves;
    for (int i = 0; i < 61; ++i) moves += std::string(KNIGHT_CHASE_MOVES) + " ";
    Position pos = play(KNIGHT_CHASE, moves);
    const int last = static_cast<int>(pos.key_history.size()) - 1;
    EXPECT_EQ(pos.default_chase_verdict(last - 240), REPETITION_LOSS);
    EXPECT_EQ(pos.default_chase_verdict(last - 242), REPETITION_NONE);
    EXPECT_EQ(pos.repetition_verdict(), REPETITION_LOSS);
}

// The search marks its null moves in the move history; a cycle through one is not judged.
TEST(DefaultChaseVerdict, GivesNoDecisionOnACycleWithANullMove) {
    ChaseRule set(DEFAULT);
    Position pos = play(KNIGHT_CHASE, KNIGHT_CHASE_MOVES);
    ASSERT_EQ(pos.default_chase_verdict(0), REPETITION_LOSS);
    pos.move_history[1] = NULL_MOVE_CODE;
    EXPECT_EQ(pos.default_chase_verdict(0), REPETITION_NONE);
}

TEST(IsChaseMove, PlainAndCheckEntriesNeedNoAnalysis) {
    ChaseRule set(SKY);
    Position pos = play("4k4/R8/9/9/9/9/9/9/9/3K5 w - 0 1", "a8a9");
    ASSERT_EQ(pos.ply_history[1].kind, PLY_CHECK);
    EXPECT_EQ(pos.is_chase_move(1), PLY_CHECK);
    EXPECT_EQ(pos.is_chase_move(0), PLY_PLAIN);

    Position capture = play("4k4/9/9/9/9/9/9/9/6n2/3K2R2 w - 0 1", "g0g1");
    EXPECT_EQ(capture.is_chase_move(1), PLY_PLAIN);
    EXPECT_EQ(capture.ply_history[1].kind, PLY_PLAIN);
}

TEST(IsChaseMove, DecidesACandidateOnce) {
    ChaseRule set(SKY);
    Position pos = play(KNIGHT_CHASE, "h2g2 g6h8");
    ASSERT_EQ(pos.ply_history[1].kind, PLY_UNDECIDED);
    ASSERT_EQ(pos.ply_history[2].kind, PLY_UNDECIDED);

    EXPECT_EQ(pos.is_chase_move(1), PLY_CHASE);
    EXPECT_EQ(pos.ply_history[1].kind, PLY_CHASE);
    EXPECT_EQ(pos.ply_history[1].run_known, 0);
    // A second call answers from the stored decision, whatever the snapshot now shows.
    std::memset(pos.snapshots[pos.ply_history[1].snapshot_index].board, 0, 90);
    EXPECT_EQ(pos.is_chase_move(1), PLY_CHASE);

    EXPECT_EQ(pos.is_chase_move(2), PLY_PLAIN);
    EXPECT_EQ(pos.ply_history[2].run_known, 1);
    EXPECT_EQ(pos.ply_history[2].run, 0);
}

TEST(IsChaseMove, MovesUnderAnotherRuleNeverChase) {
    Position pos = [] {
        ChaseRule set(DEFAULT);
        return play(KNIGHT_CHASE, KNIGHT_CHASE_MOVES);
    }();
    ChaseRule set(SKY);
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(pos.is_chase_move(j), PLY_PLAIN);
    EXPECT_EQ(pos.repetition_verdict(), REPETITION_DRAW);
}

TEST(ChaseRunLength, CountsTheSidesConsecutiveChases) {
    ChaseRule set(SKY);
    // Entry 1 is a king move; entries 3, 5 and 7 are rook moves that chase the knight.
    Position pos = play(KNIGHT_CHASE, "d0d1 e9e8 h2g2 g6h8 g2h2 h8g6 h2g2");
    for (int j : {3, 5, 7}) ASSERT_EQ(pos.is_chase_move(j), PLY_CHASE) << j;
    EXPECT_EQ(pos.chase_run_length(7), 3);
    EXPECT_EQ(pos.ply_history[3].run, 1);
    EXPECT_EQ(pos.ply_history[5].run, 2);
    EXPECT_EQ(pos.ply_history[5].run_known, 1);
    EXPECT_EQ(pos.chase_run_length(5), 2);
}

// A decision belongs to the move's own history entry: copies keep it, taking the move back
// drops it, and the move made again is a fresh candidate.
TEST(IsChaseMove, DecisionsTravelWithCopiesAndLeaveWithTheirMove) {
    ChaseRule set(SKY);
    Position pos = jq_testing::fen_position(KNIGHT_CHASE);
    const Move rook = make_move(square_of(7, 2), square_of(6, 2));
    UndoInfo undo;
    pos.do_move(rook, undo);
    ASSERT_EQ(pos.is_chase_move(1), PLY_CHASE);
    const Position copy = pos;
    EXPECT_EQ(copy.ply_history[1].kind, PLY_CHASE);
    pos.undo_move(rook, undo);
    EXPECT_EQ(pos.ply_history.size(), 1u);
    EXPECT_TRUE(pos.snapshots.empty());
    pos.do_move(rook, undo);
    EXPECT_EQ(pos.ply_history[1].kind, PLY_UNDECIDED);
    EXPECT_EQ(pos.is_chase_move(1), PLY_CHASE);
}

TEST(ChaseRunLength, AnEarlierCheckOfTheSameSideEndsTheRun) {
    ChaseRule set(SKY);
    // The rook checks along the back rank, then attacks the knight from g9.
    Position pos = play(KNIGHT_CHASE, "h2h9 e9e8 h9g9");
    ASSERT_EQ(pos.is_chase_move(1), PLY_CHECK);
    ASSERT_EQ(pos.is_chase_move(3), PLY_CHASE);
    EXPECT_EQ(pos.chase_run_length(3), 1);
}

TEST(ChaseRunLength, IsOneAtTheStartOfTheHistory) {
    ChaseRule set(SKY);
    Position first = play(KNIGHT_CHASE, "h2g2");
    ASSERT_EQ(first.is_chase_move(1), PLY_CHASE);
    EXPECT_EQ(first.chase_run_length(1), 1);

    Position second = play("4k4/9/9/6n2/9/9/9/6R2/9/3K5 b - 0 1", "g6h8 g2h2");
    ASSERT_EQ(second.is_chase_move(2), PLY_CHASE);
    EXPECT_EQ(second.chase_run_length(2), 1);
}

// A move for a game rich in chases and repetitions: mostly a piece under chase flees, or a
// quiet move starts a new chase; mostly the mover takes back its own previous move when that
// is one of the choices.
Move chase_prone_move(const Position& pos, std::mt19937_64& rng) {
    Move list[MAX_MOVES];
    const int n = pos.legal_moves(list);
    if (n == 0) return MOVE_NONE;
    const int side = pos.side_to_move;
    const ChaseBoard now = make_chase_board(pos.board);
    const Bitboard chased_here = chase_targets(now.squares, side ^ 1);
    const Bitboard chasing = chase_targets(now.squares, side);
    std::vector<Move> flights, chases;
    for (int i = 0; i < n; ++i) {
        const int from = move_from(list[i]), to = move_to(list[i]);
        if (pos.board[to] || piece_type(pos.board[from]) == FACE_DOWN) continue;
        if (chased_here.test(from)) flights.push_back(list[i]);
        ChaseBoard after = now;
        after.squares[to] = after.squares[from];
        after.squares[from] = 0;
        if ((chase_targets(after.squares, side) & ~chasing).any()) chases.push_back(list[i]);
    }
    std::vector<Move> choices(list, list + n);
    if (!flights.empty() && rng() % 4) {
        choices = flights;
    } else if (!chases.empty() && rng() % 3) {
        choices = chases;
    }
    const int size = static_cast<int>(pos.move_history.size());
    if (size >= 2 && rng() % 3) {
        const int previous = pos.move_history[size - 2];
        const Move back = make_move(move_to(previous), move_from(previous));
        for (Move m : choices) {
            if (m == back) return back;
        }
    }
    return choices[rng() % choices.size()];
}

// Random games of flights, chases and retreats, so that positions repeat in cycles of many
// shapes; after every move the verdict under each rule equals the plain reference model's, which
// rebuilds every board, check and chase from the boards of the game.
TEST(RepetitionVerdict, AgreesWithTheReferenceInRandomGames) {
    std::mt19937_64 rng(23);
    int decided[3][4] = {};
    for (int game = 0; game < 400; ++game) {
        Position pos = jq_testing::random_position(rng);
        jq_reference::Game reference;
        auto record = [&](bool irreversible) {
            std::array<std::uint8_t, 90> board;
            std::copy(pos.board, pos.board + 90, board.begin());
            reference.boards.push_back(board);
            reference.sides.push_back(pos.side_to_move);
            reference.keys.push_back(pos.key);
            reference.irreversible.push_back(irreversible);
        };
        record(false);
        const std::string start = jq_testing::fen_of(pos);
        std::string moves;
        for (int ply = 0; ply < 60; ++ply) {
            Move m = chase_prone_move(pos, rng);
            if (!m) break;
            const bool capture = pos.board[move_to(m)] != 0;
            const bool reveal = piece_type(pos.board[move_from(m)]) == FACE_DOWN;
            if (reveal) {
                int identity = ROOK;
                while (!pos.pool[pos.side_to_move][identity - ROOK]) ++identity;
                m = with_identity(m, identity);
            }
            {
                ChaseRule set(SKY);
                UndoInfo undo;
                pos.do_move(m, undo);
            }
            record(capture || reveal);
            moves.append(" ").append(move_to_uci(m));
            for (int rule : {NONE, DEFAULT, SKY}) {
                ChaseRule set(rule);
                const int verdict = pos.repetition_verdict();
                ASSERT_EQ(verdict, jq_reference::repetition_verdict(reference, rule))
                    << "rule " << rule << " from " << start << " after" << moves;
                ++decided[rule][verdict];
            }
        }
    }
    // Every verdict occurs, and the chase rules decide cycles that perpetual checks do not.
    for (int rule : {NONE, DEFAULT, SKY}) {
        for (int verdict = 1; verdict < 4; ++verdict) {
            EXPECT_GT(decided[rule][verdict], 0) << "rule " << rule << ", verdict " << verdict;
        }
    }
    for (int verdict : {REPETITION_WIN, REPETITION_LOSS}) {
        EXPECT_GT(decided[DEFAULT][verdict], decided[NONE][verdict] + 20);
        EXPECT_GT(decided[SKY][verdict], decided[DEFAULT][verdict] + 20);
    }
}

// The sky rule's decisions through a thread's fresh cache equal those through a cache that
// has seen every other case.
TEST(ChaseTargetCache, GivesTheVerdictsOfAColdCache) {
    std::vector<int> warm, cold;
    for (int pass = 0; pass < 2; ++pass) {
        for (const VerdictCase& c : VERDICT_CASES) warm.push_back(verdict_of(c, SKY));
    }
    for (const VerdictCase& c : VERDICT_CASES) {
        std::thread([&] { cold.push_back(verdict_of(c, SKY)); }).join();
    }
    cold.insert(cold.end(), cold.begin(), cold.end());
    EXPECT_EQ(warm, cold);
}

}  // namespace
