#include "engine/search/chance.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/position/position_testing.h"
#include "engine/search/arith.h"
#include "engine/search/driver.h"
#include "engine/search/params.h"
#include "engine/search/search.h"
#include "engine/search/search_testing.h"

namespace jq_testing {
namespace {

using jq_testing::ParamOverride;

struct ListCase {
    const char* pool;
    int RepMode;
    int n;
    int types[3];
    int counts[3];
    int representative;
};

TEST(Chance, IdentitiesByCountInPoolOrderAndTheirRepresentative) {
    // Red's face-down pieces on a0 and a3 draw from its pool.
    const ListCase cases[] = {
        {"R2C2P1", 1, 3, {jq::ROOK, jq::CANNON, jq::PAWN}, {2, 2, 1}, 0},
        {"R2C2P1", 0, 3, {jq::ROOK, jq::CANNON, jq::PAWN}, {2, 2, 1}, 1},  // average 560
        {"P3N1", 0, 2, {jq::PAWN, jq::KNIGHT}, {3, 1}, 0},                 // average 175
        {"N1B1", 0, 2, {jq::KNIGHT, jq::ELEPHANT}, {1, 1}, 0},  // 315: equally near, the first
        {"A2", 0, 1, {jq::ADVISOR}, {2}, 0},
    };
    for (const ListCase& c : cases) {
        ParamOverride mode(jq::RepMode, c.RepMode);
        const jq::Position pos =
            jq_testing::fen_position(std::string("4k4/9/9/9/9/9/X8/9/9/X2K5 w ") + c.pool + " 0 1");
        const jq::IdentityList list = jq::identity_list(pos, jq::RED);
        ASSERT_EQ(list.n, c.n) << c.pool;
        for (int i = 0; i < c.n; ++i) {
            EXPECT_EQ(list.type[i], c.types[i]) << c.pool << " " << i;
            EXPECT_EQ(list.count[i], c.counts[i]) << c.pool << " " << i;
        }
        EXPECT_EQ(list.representative, c.representative) << c.pool << " RepMode " << c.RepMode;
    }
}

TEST(Chance, AFaceUpMoverIsItsChildSearchAndItsStacksAreWritten) {
    jq::Searcher searcher(1);
    jq::SearchThread& t = *searcher.state().threads[0];
    t.pos = jq_testing::fen_position("4k4/9/9/9/9/9/r8/9/9/R2K5 w - 0 1");
    jq::prepare_win_probability(t);
    const jq::Move capture = jq::make_move(0, jq::square_of(0, 3));
    const int v = jq::chance_node(t, capture, -100, 100, 0, 1, false, false, -1);
    EXPECT_EQ(t.move_stack[1], std::int32_t(capture));
    EXPECT_EQ(t.moved_piece_stack[1], std::int8_t(jq::ROOK - 1));
    EXPECT_GE(v, 100) << "the rook won fails high on the window";
    jq::Searcher fresh(1);
    jq::SearchThread& u = *fresh.state().threads[0];
    u.pos = t.pos;
    jq::prepare_win_probability(u);
    EXPECT_EQ(v, jq::child_search(u, capture, -100, 100, 0, 1, false, false, -1));
}

int square(const char* name) {
    return jq::square_of(name[0] - 'a', name[1] - '0');
}

// A thread of a fresh searcher at `fen`, prepared as a search start prepares it.
class ChanceNode : public ::testing::Test {
  protected:
    void set(const char* fen) {
        searcher.clear();
        t.pos = jq_testing::fen_position(fen);
        jq::prepare_win_probability(t);
        t.chance_layers_used = t.reveal_checks_used = 0;
        t.chance_layer_budget = jq::MaxChanceLayers;
        t.root_depth = 4;
    }
    // The expectation of the identities' children, each searched on its own from a cleared
    // searcher, as the score of sum p_i W(v_i).
    int expectation(const char* fen, jq::Move m, int depth, int q) {
        set(fen);
        const jq::IdentityList list = jq::identity_list(t.pos, t.pos.side_to_move);
        double e = 0;
        for (int i = 0; i < list.n; ++i) {
            set(fen);
            t.move_stack[1] = std::int32_t(m & 0x3FFF);
            t.moved_piece_stack[1] = 7;
            const int v =
                jq::child_search(t, jq::with_identity(m, list.type[i]), -jq::SCORE_INFINITE,
                                 jq::SCORE_INFINITE, depth, 1, false, false, q);
            e += jq::win_prob_lookup(t, v) * (double(list.count[i]) / list.total);
        }
        const double p = std::min(t.wp_high, std::max(t.wp_low, e));
        return std::clamp(jq::prob_to_score(t, p), -10000, 10000);
    }
    int node(const char* fen, jq::Move m, int alpha, int beta, int depth, int q) {
        set(fen);
        return jq::chance_node(t, m, alpha, beta, depth, 1, false, false, q);
    }

    jq::Searcher searcher{1};
    jq::SearchThread& t = *searcher.state().threads[0];
};

// Red's face-down pawn point a3 takes the knight a4, which the rook a9 guards: each identity
// loses a different piece.
constexpr const char* kGuardedKnight = "r3k4/9/9/9/9/n8/X8/9/9/3K5 w R1N1P2 0 1";

TEST_F(ChanceNode, AtTheFirstQuiescencePlyTheRevealIsTheExpectationOfItsIdentities) {
    jq_testing::ParamOverride no_table(jq::QsTT, 0);
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    const int expected = expectation(kGuardedKnight, m, 0, 0);
    EXPECT_EQ(node(kGuardedKnight, m, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 0, 0), expected);
    EXPECT_TRUE(t.chance_layers_used == 0);
    // One expanding node above: the representative alone.
    set(kGuardedKnight);
    t.chance_layers_used = 1;
    const jq::IdentityList list = jq::identity_list(t.pos, jq::RED);
    const int single =
        jq::child_search(t, jq::with_identity(m, list.type[list.representative]),
                         -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 0, 1, false, false, 0);
    set(kGuardedKnight);
    t.chance_layers_used = 1;
    EXPECT_EQ(jq::chance_node(t, m, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 0, 1, false, false, 0),
              single);
}

TEST_F(ChanceNode, BeyondTheFirstQuiescencePlyTheRepresentativeStandsAlone) {
    jq_testing::ParamOverride no_table(jq::QsTT, 0);
    // The knight a4 unguarded: the revealed piece stays, so its identity counts.
    const char* fen = "4k4/9/9/9/9/n8/X8/9/9/3K5 w R1N1P2 0 1";
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    const int expected = expectation(fen, m, 0, 1);
    set(fen);
    const jq::IdentityList list = jq::identity_list(t.pos, jq::RED);
    const int single =
        jq::child_search(t, jq::with_identity(m, list.type[list.representative]),
                         -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 0, 1, false, false, 1);
    ASSERT_NE(single, expected) << "the identities must tell apart";
    EXPECT_EQ(node(fen, m, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 0, 1), single);
}

struct TailCase {
    int ChanceTail;
    int depth;  // of each identity's child
};

TEST_F(ChanceNode, WithTheBudgetUsedUpTheTailSearchesAtHalfOrNoDepth) {
    jq_testing::ParamOverride layers(jq::ChanceXDepth, 0), mix(jq::ChanceMix, 0);
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    for (const TailCase c : {TailCase{2, 2}, TailCase{0, 0}}) {
        jq_testing::ParamOverride tail(jq::ChanceTail, c.ChanceTail);
        const int expected = expectation(kGuardedKnight, m, c.depth, -1);
        set(kGuardedKnight);
        t.chance_layers_used = t.chance_layer_budget;
        EXPECT_EQ(
            jq::chance_node(t, m, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 4, 1, false, false, -1),
            expected)
            << "ChanceTail " << c.ChanceTail;
        EXPECT_EQ(t.chance_layers_used, t.chance_layer_budget);
    }
}

struct FirstChildCase {
    int alpha, beta;
    bool fails_high;
};

// Far from the window, the first identity decides: the others are not searched.
TEST_F(ChanceNode, TheStandardLoopEndsAfterTheFirstChildWhenItDecides) {
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    for (const FirstChildCase c :
         {FirstChildCase{-9000, -8999, true}, FirstChildCase{8999, 9000, false}}) {
        set(kGuardedKnight);
        const jq::IdentityList list = jq::identity_list(t.pos, jq::RED);
        t.move_stack[1] = std::int32_t(m);
        t.moved_piece_stack[1] = 7;
        jq::child_search(t, jq::with_identity(m, list.type[0]), c.alpha, c.beta, 0, 1, false, false,
                         0);
        const std::uint64_t first_only = t.nodes;
        const int v = node(kGuardedKnight, m, c.alpha, c.beta, 0, 0);
        EXPECT_EQ(t.nodes, first_only) << c.alpha;
        if (c.fails_high) {
            EXPECT_GE(v, c.beta);
        } else {
            EXPECT_LE(v, c.alpha);
        }
    }
}

TEST_F(ChanceNode, OneIdentityLeftIsSearchedAloneWithTheCallersWindow) {
    const char* fen = "r3k4/9/9/9/9/n8/X8/9/9/3K5 w N2 0 1";
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    for (int depth : {0, 1, 3}) {
        set(fen);
        const int alone = jq::child_search(t, jq::with_identity(m, jq::KNIGHT), -300, 300, depth, 1,
                                           false, false, -1);
        const std::uint64_t nodes = t.nodes;
        EXPECT_EQ(node(fen, m, -300, 300, depth, -1), alone) << depth;
        EXPECT_EQ(t.nodes, nodes) << depth;
    }
}

TEST_F(ChanceNode, AWindowAboveTheExpansionLimitReturnsAlphaUnsearched) {
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    EXPECT_EQ(node(kGuardedKnight, m, 10000, 10001, 0, 0), 10000);
    EXPECT_EQ(t.nodes, 0u);
    EXPECT_EQ(node(kGuardedKnight, m, -10002, -10001, 0, 0), -10001);
    EXPECT_EQ(t.nodes, 0u);
}

TEST_F(ChanceNode, ASureWinStaysPositiveWhenWinProbabilitiesReachOne) {
    // Whatever red's face-down a3 turns out to be, black is left without a legal move.
    const char* fen = "4k4/9/4P4/9/9/9/X8/9/3R1R3/4K4 w R1P1 0 1";
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    jq_testing::ParamOverride k(jq::ChanceK, 100);
    for (int mix : {0, 6}) {
        jq_testing::ParamOverride mixed(jq::ChanceMix, mix);
        for (const auto& window :
             {std::pair{-jq::SCORE_INFINITE, jq::SCORE_INFINITE}, std::pair{-100, 100}}) {
            set(fen);
            ASSERT_EQ(t.wp_high, 1.0);
            EXPECT_GT(jq::chance_node(t, m, window.first, window.second, 2, 1, true, false, -1), 0)
                << "ChanceMix " << mix << " window " << window.first;
        }
    }
}

TEST_F(ChanceNode, MixedEstimatesOnlyForPrincipalVariationNodesWithChanceMixPv) {
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    int full;
    {
        jq_testing::ParamOverride mix(jq::ChanceMix, 0);
        full = node(kGuardedKnight, m, 40, 41, 3, -1);
    }
    const std::uint64_t full_nodes = t.nodes;
    jq_testing::ParamOverride pv_only(jq::ChanceMixPv, 1);
    EXPECT_EQ(node(kGuardedKnight, m, 40, 41, 3, -1), full);
    EXPECT_EQ(t.nodes, full_nodes);
    EXPECT_EQ(t.chance_layers_used, 0);
}

// The mixed estimate with rho 0 and one searched identity: each identity's probe (here a
// search of depth 0) weighted by its share, the representative's probe replaced by its search at
// the node's depth; where the two agree this is the plain expectation of the probes.
TEST_F(ChanceNode, TheMixedEstimateWithoutShrinkageIsTheExpectationOfTheProbes) {
    jq_testing::ParamOverride no_table(jq::QsTT, 0);
    const char* fen = "4k4/9/9/9/9/n8/X8/9/9/3K5 w R1N1P2 0 1";
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    set(fen);
    const jq::IdentityList list = jq::identity_list(t.pos, jq::RED);
    ASSERT_EQ(list.type[0], jq::PAWN) << "the representative of the estimate";
    std::vector<int> probes;
    for (int i = 0; i < list.n; ++i) {
        set(fen);
        probes.push_back(jq::child_search(t, jq::with_identity(m, list.type[i]),
                                          -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 0, 1, false,
                                          false, -1));
    }
    set(fen);
    const int exact = jq::child_search(t, jq::with_identity(m, jq::PAWN), -jq::SCORE_INFINITE,
                                       jq::SCORE_INFINITE, 1, 1, false, false, -1);
    double e = 0;
    for (int i = 0; i < list.n; ++i) {
        e += jq::win_prob_lookup(t, i == 0 ? exact : probes[i]) * list.count[i] / list.total;
    }
    const int want = jq::prob_to_score(t, std::min(t.wp_high, std::max(t.wp_low, e)));
    EXPECT_EQ(node(fen, m, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, -1), want);
    jq_testing::ParamOverride full(jq::ChanceMix, 0);
    EXPECT_NE(node(fen, m, -jq::SCORE_INFINITE, jq::SCORE_INFINITE, 1, -1), want)
        << "searched in full, every identity counts at depth 1";
}

struct NullWindowCase {
    int alpha;
    int value;  // SCORE_NONE: decided by the representative's search, which fails high
};

// In a null window the estimate decides without the representative's search when no result of
// it could cross beta: below beta even at 10000, or at least beta even at -10000.
TEST_F(ChanceNode, ANullWindowEstimateNeedsNoRepresentativeWhenNothingCrossesBeta) {
    jq_testing::ParamOverride no_table(jq::QsTT, 0), no_shortcut(jq::ChanceFut, 0);
    const char* fen = "4k4/9/9/9/9/n8/X8/9/9/3K5 w R1N1P2 0 1";
    const jq::Move m = jq::make_move(square("a3"), square("a4"));
    const NullWindowCase cases[] = {{8999, 8999}, {-9001, -9000}, {100, jq::SCORE_NONE}};
    for (const NullWindowCase& c : cases) {
        set(fen);
        const jq::IdentityList list = jq::identity_list(t.pos, jq::RED);
        for (int i = 0; i < list.n; ++i) {
            jq::child_search(t, jq::with_identity(m, list.type[i]), -jq::SCORE_INFINITE,
                             jq::SCORE_INFINITE, 0, 1, false, false, -1);
        }
        const std::uint64_t probes = t.nodes;
        const int v = node(fen, m, c.alpha, c.alpha + 1, 1, -1);
        if (c.value != jq::SCORE_NONE) {
            EXPECT_EQ(v, c.value) << c.alpha;
            EXPECT_EQ(t.nodes, probes) << c.alpha;
        } else {
            EXPECT_GT(v, c.alpha) << "the estimate fails high";
            EXPECT_GT(t.nodes, probes) << "the representative is searched";
        }
    }
}

struct FutilityCase {
    const char* fen;
    bool rook_checks;
};

// Red's face-down pawn point e3 steps to e4 as a pawn (two in the pool) or a rook (one); the rook,
// the second identity, checks the king on e9. The futility shortcut on the static values fails
// the node low below alpha, unless a reveal checks: then the estimate runs as without the
// shortcut, and the two children the shortcut made stay counted.
TEST_F(ChanceNode, AFutilityShortcutIsAbandonedWhenTheSecondIdentityChecks) {
    jq_testing::ParamOverride no_table(jq::QsTT, 0);
    const jq::Move m = jq::make_move(square("e3"), square("e4"));
    const FutilityCase cases[] = {{"4k4/9/9/9/9/9/4X4/9/9/3K5 w R1P2 0 1", true},
                                  {"3k5/9/9/9/9/9/4X4/9/9/5K3 w R1P2 0 1", false}};
    for (const FutilityCase& c : cases) {
        int value[2];
        std::uint64_t nodes[2];
        for (const int fut : {0, 1}) {
            jq_testing::ParamOverride shortcut(jq::ChanceFut, fut);
            set(c.fen);
            t.static_eval_stack[1] = -500;
            value[fut] = jq::chance_node(t, m, 2000, 2001, 1, 1, false, false, -1);
            nodes[fut] = t.nodes;
        }
        if (c.rook_checks) {
            EXPECT_EQ(value[1], value[0]);
            EXPECT_EQ(nodes[1], nodes[0] + 2);
        } else {
            EXPECT_LT(value[1], 2000) << "the shortcut decides";
            EXPECT_EQ(nodes[1], 2u);
        }
    }
}

// Node limits that stop searches at every stage, chance nodes among them.
TEST(ChanceCounters, AreZeroAfterEveryStoppedSearch) {
    const char* fens[] = {jq::START_FEN,
                          "r1xxkxxxx/9/1x5c1/x1x1x1x1x/9/9/X1X1X1X1X/1C5X1/9/XXXXKXXXX w "
                          "R2A2C1P5N2B2r1a2c1p5n2b2 2 2"};
    jq_testing::ParamOverride checks(jq::RevealCheck, 4), layers(jq::MaxChanceLayers, 3);
    jq::Searcher searcher(4);
    for (const char* fen : fens) {
        const jq::Position pos = jq_testing::fen_position(fen);
        for (std::uint64_t nodes = 1024; nodes <= 50000; nodes += 1531) {
            jq::Limits limits;
            limits.nodes = nodes;
            searcher.go(
                pos, limits, [](const std::string&) {}, true);
            for (const auto& block : searcher.state().threads) {
                ASSERT_EQ(block->chance_layers_used, 0) << nodes;
                ASSERT_EQ(block->reveal_checks_used, 0) << nodes;
            }
        }
    }
}

}  // namespace
}  // namespace jq_testing
