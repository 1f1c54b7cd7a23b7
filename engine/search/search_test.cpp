// The node procedures on small positions: their limits, rules and table use.

#include "engine/search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/position/position_testing.h"
#include "engine/search/arith.h"
#include "engine/search/driver.h"
#include "engine/search/evaluate.h"
#include "engine/search/exchange.h"
#include "engine/search/params.h"
#include "engine/search/search_testing.h"

namespace jq_testing {
namespace {

using jq::Move;
using jq::Position;
using jq_testing::ParamOverride;

int square(const char* name) {
    return jq::square_of(name[0] - 'a', name[1] - '0');
}

bool table_is_empty(const jq::TTable& table) {
    for (std::uint64_t i = 0; i < 4 * table.bucket_count; ++i) {
        if (table.entries[i].data.load() != 0) return false;
    }
    return true;
}

// One thread of a fresh searcher standing at `fen` (and the moves played from it).
class Node : public ::testing::Test {
  protected:
    void set(const std::string& fen, const std::string& moves = "") {
        Position pos = jq_testing::fen_position(fen);
        std::string token, reason;
        for (std::size_t at = 0; at < moves.size();) {
            const std::size_t end = std::min(moves.find(' ', at), moves.size());
            ASSERT_TRUE(jq::apply_move_token(pos, moves.substr(at, end - at), &reason)) << reason;
            at = end + 1;
        }
        t.pos = pos;
        jq::prepare_win_probability(t);
        t.root_depth = 1;
    }
    std::uint64_t nodes() const { return t.nodes.load(); }

    jq::Searcher searcher{1};
    jq::SearchThread& t = *searcher.state().threads[0];
};

TEST_F(Node, Ply119SearchesAndPly120Evaluates) {
    set("4k4/9/9/9/9/9/r8/9/9/R2K5 w - 0 1");  // the rook a0 may take the rook a3
    EXPECT_EQ(jq::search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, 120, true, false),
              jq::evaluate(t, 120));
    EXPECT_EQ(nodes(), 0u);
    jq::search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, 119, true, false);
    EXPECT_GT(nodes(), 0u);

    set("4k4/9/9/9/9/9/9/9/4R4/3K5 b - 0 1");  // black in check
    EXPECT_EQ(jq::search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, 120, true, false), 0);
    EXPECT_EQ(jq::qsearch(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 120, 0),
              jq::evaluate(t, 120));
}

TEST_F(Node, ARepetitionWonByRuleScores20000WithoutTheTable) {
    ParamOverride rule(jq::chase_rule, 1);
    set("4k4/9/9/6n2/9/9/9/6p2/9/3K2R2 w - 0 1", "g0g2 g6h8 g2h2 h8g6 h2g2");
    ASSERT_EQ(t.pos.repetition_verdict(), jq::REPETITION_WIN);
    EXPECT_EQ(jq::search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 3, 1, true, false),
              jq::SCORE_RULE_WIN);
    EXPECT_EQ(nodes(), 0u);
    EXPECT_TRUE(table_is_empty(searcher.state().table));
}

struct FiftyCase {
    const char* fen;
    int ply;
    int score;
};

TEST_F(Node, EightyPliesWithoutCaptureDrawOrLoseWithoutAMove) {
    const FiftyCase cases[] = {
        {"4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 w - 80 1", 3, 0},
        {"4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 b - 80 1", 3, 3 - jq::SCORE_MATE},
        {"4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 b - 79 1", 5, 5 - jq::SCORE_MATE},
    };
    for (const FiftyCase& c : cases) {
        set(c.fen);
        EXPECT_EQ(jq::search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 2, c.ply, true, false),
                  c.score)
            << c.fen;
    }
}

TEST_F(Node, WithTheOnlyMoveExcludedTheNodeReturnsAlpha) {
    set("4k4/R8/9/9/9/9/9/9/1R7/3K5 b - 0 1");  // e9f9 is black's one legal move
    t.excluded_stack[1] = jq::make_move(square("e9"), square("f9"));
    EXPECT_EQ(jq::search(t, -50, -49, 2, 1, false, false), -50);
    t.excluded_stack[1] = jq::MOVE_NONE;
    EXPECT_LT(jq::search(t, -50, -49, 2, 1, false, false), -50);
}

TEST_F(Node, ANullMoveThatMatesReportsBeta) {
    // Black, were it to move, would have no legal move: the null move's search is a mate.
    set("4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 w - 0 1");
    EXPECT_EQ(jq::search(t, -1, 0, 12, 1, false, false), 0);
}

TEST_F(Node, ASingularTestFailingHighAboveBetaReturnsItsBound) {
    // The stored move a0-a1 is no better than the others: red stays two rooks up whatever it
    // plays, so the test with it excluded reaches 1000 - 16 x 6 / 8 = 988, above beta 500.
    const char* fen = "4k4/9/9/9/9/9/9/9/9/RR1K5 w - 0 1";
    for (const int se_depth : {4, 0}) {
        ParamOverride singular(jq::SeDepth, se_depth);
        searcher.clear();
        set(fen);
        const jq::TTable& table = searcher.state().table;
        jq::tt_store(table.generation, jq::tt_probe(table, t.pos.key).slot, t.pos.key, 1000,
                     jq::BOUND_LOWER, 6, jq::make_move(square("a0"), square("a1")), jq::SCORE_NONE);
        const int v = jq::search(t, 400, 500, 6, 1, true, false);
        EXPECT_EQ(v == 988, se_depth != 0) << "SeDepth " << se_depth << ": " << v;
    }
}

struct QsDarkCase {
    int QsDarkPly;
    int q;
    bool captures;
};

TEST_F(Node, FaceDownCapturesOnlyInTheFirstQuiescencePlies) {
    // Red's face-down pawn point a3 may take the undefended rook a4.
    const QsDarkCase cases[] = {
        {4, 0, true}, {4, 3, true}, {4, 4, false}, {4, 6, false}, {0, 0, false}};
    for (const QsDarkCase& c : cases) {
        ParamOverride dark(jq::QsDarkPly, c.QsDarkPly);
        searcher.clear();
        set("4k4/9/9/9/9/r8/X8/9/9/3K5 w P1 0 1");
        const int stand_pat = jq::evaluate(t, 2);
        const int v = jq::qsearch(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 2, c.q);
        EXPECT_EQ(v > stand_pat, c.captures) << "QsDarkPly " << c.QsDarkPly << " q " << c.q;
        EXPECT_EQ(nodes() > 0, c.captures) << "QsDarkPly " << c.QsDarkPly << " q " << c.q;
    }
}

TEST_F(Node, QuiescenceWithoutQsTTLeavesTheTableAlone) {
    ParamOverride off(jq::QsTT, 0);
    set("4k4/9/9/9/9/9/r8/9/9/R2K5 w - 0 1");
    EXPECT_GT(jq::qsearch(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, 0), 800);
    EXPECT_TRUE(table_is_empty(searcher.state().table));
    ParamOverride on(jq::QsTT, 1);
    jq::qsearch(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, 0);
    EXPECT_FALSE(table_is_empty(searcher.state().table));
}

struct QuiescenceCase {
    const char* name;
    const char* fen;
    const char* moves;
    int ply, q;
    int score;  // SCORE_NONE: the static evaluation
};

TEST_F(Node, QuiescenceLeavesMatesAndRepetitionsInCheck) {
    ParamOverride rule(jq::chase_rule, 1);
    // Red's rook has checked black's king back and forth from a9 and a8: black, in check, wins
    // the cycle by rule.
    const char* perpetual = "R3k4/9/9/9/9/9/9/9/9/3K5 b - 0 1";
    const char* cycle = "e9e8 a9a8 e8e9 a8a9";
    const char* mated = "R3k4/R8/9/9/9/9/9/9/9/3K5 b - 0 1";
    const QuiescenceCase cases[] = {
        {"nothing to capture", "4k4/9/9/9/9/9/9/9/9/R2K5 w - 0 1", "", 1, 0, jq::SCORE_NONE},
        {"no evasion", mated, "", 3, 0, 3 - jq::SCORE_MATE},
        {"no evasion, deeper", mated, "", 6, 2, 6 - jq::SCORE_MATE},
        {"a cycle won in check, deeper", perpetual, cycle, 4, 1, jq::SCORE_RULE_WIN},
    };
    for (const QuiescenceCase& c : cases) {
        searcher.clear();
        set(c.fen, c.moves);
        const int want = c.score == jq::SCORE_NONE ? jq::evaluate(t, c.ply) : c.score;
        EXPECT_EQ(jq::qsearch(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, c.ply, c.q), want)
            << c.name;
    }
    // The first quiescence node searches its evasions instead: black is a rook down.
    searcher.clear();
    set(perpetual, cycle);
    ASSERT_EQ(t.pos.repetition_verdict(), jq::REPETITION_WIN);
    EXPECT_LT(jq::qsearch(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 4, 0), -800);
}

TEST_F(Node, AStandPatCutoffKeepsTheStoredEntry) {
    set("4k4/9/9/9/9/9/9/9/9/R2K5 w - 0 1");
    const jq::TTable& table = searcher.state().table;
    // An upper bound far above the window decides nothing; its static evaluation stands.
    jq::tt_store(table.generation, jq::tt_probe(table, t.pos.key).slot, t.pos.key, 5000,
                 jq::BOUND_UPPER, 3, jq::MOVE_NONE, 123);
    const std::uint64_t stored = jq::tt_probe(table, t.pos.key).entry.data;
    EXPECT_EQ(jq::qsearch(t, -jq::SCORE_INFINITE, 100, 1, 0), 123);
    EXPECT_EQ(jq::tt_probe(table, t.pos.key).entry.data, stored);
}

TEST_F(Node, UnderTheSkyRuleTheSeventhCheckBySinglePieceIsNeverSearched) {
    ParamOverride rule(jq::chase_rule, 2);
    set("4k4/9/9/9/R8/9/9/9/9/5K3 w - 0 1",
        "a5e5 e9d9 e5d5 d9e9 d5e5 e9d9 e5d5 d9e9 d5e5 e9d9 e5d5 d9e9");
    const Move seventh = jq::make_move(square("d5"), square("e5"));
    const Move quiet = jq::make_move(square("d5"), square("d4"));
    EXPECT_TRUE(jq::loses_by_sky_rule(t.pos, seventh));
    EXPECT_FALSE(jq::loses_by_sky_rule(t.pos, quiet));
    searcher.state().searchmoves = {seventh};
    EXPECT_EQ(jq::root_search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 2, true, false),
              -jq::SCORE_MATE)
        << "the only move allowed is filtered out";
    searcher.state().searchmoves.clear();

    set("4k4/9/9/9/R8/9/9/9/9/5K3 w - 0 1", "a5e5 e9d9 e5d5 d9e9 d5e5 e9d9 e5d5 d9e9 d5e5 e9d9");
    EXPECT_FALSE(jq::loses_by_sky_rule(t.pos, jq::make_move(square("e5"), square("d5"))))
        << "the sixth check";
}

TEST(Deferral, WithoutSmpDeferNoSlotIsTouched) {
    jq::Searcher searcher(1);
    searcher.set_threads(2);
    jq::Limits limits;
    limits.depth = 5;
    searcher.go(
        jq_testing::fen_position(jq::START_FEN), limits, [](const std::string&) {}, true);
    for (const auto& slot : jq::deferral_table) ASSERT_EQ(slot.load(), 0u);
}

struct OffsetCase {
    int RootDarkPen, RootDarkHid, ThreatRevRoot, ThreatRevScale;
    int offset;
};

TEST(RootOffset, PenaltyForARevealAndItsThreatRelief) {
    // Red's face-down piece on e3 stands to lose 400 to the pawn e4; red has 1 face-down piece.
    const Position pos = jq_testing::fen_position("5k3/9/9/9/9/4p4/4X4/9/9/3KR4 w R1P1 0 1");
    const Move reveal = jq::make_move(square("e3"), square("e4"));
    const Move rook = jq::make_move(square("e0"), square("e1"));
    const OffsetCase cases[] = {
        {100, 0, 0, 0, 100},  {100, 3, 0, 0, 100}, {100, 0, 0, 100, -200},
        {0, 0, 0, 100, -300}, {0, 0, 0, 50, -200}, {0, 0, 70, 0, -70},
    };
    for (const OffsetCase& c : cases) {
        ParamOverride pen(jq::RootDarkPen, c.RootDarkPen), hid(jq::RootDarkHid, c.RootDarkHid);
        ParamOverride root(jq::ThreatRevRoot, c.ThreatRevRoot);
        ParamOverride scale(jq::ThreatRevScale, c.ThreatRevScale);
        jq::ThreatCache cache(pos);
        EXPECT_EQ(jq::root_score_offset(pos, reveal, cache), c.offset)
            << c.RootDarkPen << " " << c.RootDarkHid << " " << c.ThreatRevRoot << " "
            << c.ThreatRevScale;
        EXPECT_EQ(jq::root_score_offset(pos, rook, cache), 0);
    }
    // Above RootDarkHid face-down pieces the penalty is off.
    ParamOverride pen(jq::RootDarkPen, 100), hid(jq::RootDarkHid, 3);
    const Position start = jq_testing::fen_position(jq::START_FEN);
    jq::ThreatCache cache(start);
    EXPECT_EQ(jq::root_score_offset(start, jq::make_move(square("a3"), square("a4")), cache), 0);
}

jq::SearchResult search_with(const Position& pos, jq::Limits limits) {
    jq::Searcher searcher(1);
    return searcher.go(
        pos, limits, [](const std::string&) {}, true);
}

TEST(Root, OneSearchmoveIsTheMovePlayedAndARevealIsRankedBelowByItsPenalty) {
    const Position pos = jq_testing::fen_position(jq::START_FEN);
    jq::Limits limits;
    limits.depth = 3;
    const Move reveal = jq::make_move(square("i3"), square("i4"));
    limits.searchmoves = {reveal};
    const jq::SearchResult plain = search_with(pos, limits);
    EXPECT_EQ(plain.best_move, reveal);
    EXPECT_EQ(plain.pv, std::vector<Move>{reveal}) << "a reveal ends the principal variation";
    ParamOverride pen(jq::RootDarkPen, 100);
    const jq::SearchResult penalised = search_with(pos, limits);
    EXPECT_EQ(penalised.best_move, reveal);
    EXPECT_EQ(penalised.score, plain.score - 100);
}

TEST_F(Node, ADepthOneRootSearchesEveryQuietChildInQuiescence) {
    ParamOverride no_table(jq::QsTT, 0);
    // No red move checks; the rook a0 may take the rook a3, which is defended by nothing.
    const char* fen = "4k4/9/9/9/9/9/r8/9/9/R2K5 w - 0 1";
    set(fen);
    Move list[jq::MAX_MOVES];
    const int n = t.pos.legal_moves(list);
    int best = -jq::SCORE_INFINITE;
    for (int i = 0; i < n; ++i) {
        set(fen);
        jq::UndoInfo undo;
        t.pos.do_move(list[i], undo);
        ASSERT_FALSE(t.pos.check_history.back()) << jq::move_to_uci(list[i]);
        best = std::max(best, -jq::qsearch(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, 0));
    }
    set(fen);
    EXPECT_EQ(jq::root_search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, true, false), best);
}

TEST(Root, APositionWithoutLegalMovesScoresMinusMate) {
    jq::Searcher searcher(1);
    jq::SearchThread& t = *searcher.state().threads[0];
    t.pos = jq_testing::fen_position("4k4/9/4P4/9/9/9/9/9/3R1R3/4K4 b - 0 1");
    jq::prepare_win_probability(t);
    EXPECT_EQ(jq::root_search(t, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 2, true, false),
              -jq::SCORE_MATE);
}

}  // namespace
}  // namespace jq_testing
