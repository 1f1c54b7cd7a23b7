#include "engine/search/exchange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "engine/position/move_token.h"
#include "engine/position/perft.h"
#include "engine/position/position_testing.h"
#include "engine/search/params.h"
#include "engine/search/search_testing.h"

namespace jq_testing {
namespace {

using jq::Move;

Move move(const char* text) {
    return jq::coordinate_move(text);
}

int square(const char* text) {
    return jq::square_of(text[0] - 'a', text[1] - '0');
}

struct SeeCase {
    const char* name;
    const char* board;
    const char* move;
    int value;
};

// Red to move; every position is fully revealed unless it says otherwise.
const SeeCase kSeeCases[] = {
    {"rook takes an undefended cannon", "3k5/9/c8/9/9/R8/9/9/9/4K4", "a4a7", 450},
    {"rook steps next to a pawn, defended or not", "5k3/9/9/9/4p4/R8/9/9/9/3KR4", "a4e4", -800},
    {"a cannon loses its only screen when the rook in front of it captures",
     "4rk3/9/9/9/4n4/9/9/4R4/9/3KC4", "e2e5", -500},
    {"the king recaptures last onto a square no longer attacked", "3kr4/9/9/9/9/9/9/R3n4/4K4/9",
     "a2e2", 400},
    {"the king may not recapture onto a square still attacked", "3kc4/4r4/9/9/9/9/9/R3n4/4K4/9",
     "a2e2", -500},
    {"a king capture onto a defended square loses everything", "3kr4/9/9/9/9/9/9/R3n4/4K4/9",
     "e1e2", jq::SEE_VALUE_MIN},
    {"a quiet move to a safe square", "3k5/9/c8/9/9/R8/9/9/9/4K4", "a4b4", 0},
};

TEST(Exchange, SeeValuesOfHandMadePositions) {
    for (const SeeCase& c : kSeeCases) {
        const jq::Position pos = jq_testing::board_position(c.board);
        EXPECT_EQ(jq::see_value(pos, move(c.move)), c.value) << c.name;
        if (c.value > jq::SEE_VALUE_MIN) {
            EXPECT_TRUE(jq::see_ge(pos, move(c.move), c.value)) << c.name;
        }
        EXPECT_FALSE(jq::see_ge(pos, move(c.move), c.value + 1)) << c.name;
    }
}

TEST(Exchange, RookTakesUndefendedCannonAtThresholdsUpTo450) {
    const jq::Position pos = jq_testing::board_position("3k5/9/c8/9/9/R8/9/9/9/4K4");
    EXPECT_TRUE(jq::see_ge(pos, move("a4a7"), 450));
    EXPECT_FALSE(jq::see_ge(pos, move("a4a7"), 451));
    EXPECT_TRUE(jq::see_ge(pos, move("a4a7"), -4000));
}

TEST(Exchange, CannonBehindRookAttacksFirstThroughIt) {
    const jq::Position pos = jq_testing::board_position("4rk3/9/9/9/4n4/9/9/4R4/9/3KC4");
    jq::Bitboard occupancy = pos.occupancy;
    const jq::Attacker first = jq::least_attacker(pos, occupancy, jq::RED, square("e5"), 300);
    EXPECT_EQ(first.square, square("e0"));
    EXPECT_EQ(first.value, 450);
    occupancy.reset(first.square);
    const jq::Attacker second = jq::least_attacker(pos, occupancy, jq::RED, square("e5"), 300);
    EXPECT_EQ(second.square, square("e2"));
    EXPECT_EQ(second.value, 900);
    occupancy.reset(second.square);
    const jq::Attacker none = jq::least_attacker(pos, occupancy, jq::RED, square("e5"), 300);
    EXPECT_EQ(none.square, -1);
    EXPECT_EQ(none.value, jq::NO_ATTACKER_VALUE);
}

TEST(Exchange, LeastAttackerTiesAndFaceDownPieces) {
    // Two red pawns attack e5, from behind and from the side; a face-down advisor on d0 attacks
    // e1 inside its palace but not c1 outside it.
    const jq::Position pos = jq_testing::board_position("3k5/9/9/9/3Pp4/4P4/9/9/9/3XK4");
    const jq::Attacker pawn = jq::least_attacker(pos, pos.occupancy, jq::RED, square("e5"), 300);
    EXPECT_EQ(pawn.square, square("e4"));
    EXPECT_EQ(pawn.value, 100);
    const jq::Attacker advisor = jq::least_attacker(pos, pos.occupancy, jq::RED, square("e1"), 77);
    EXPECT_EQ(advisor.square, square("d0"));
    EXPECT_EQ(advisor.value, 77);
    EXPECT_EQ(jq::least_attacker(pos, pos.occupancy, jq::RED, square("c1"), 77).square, -1);
    // Cheaper than the king, which stands next to e1 too.
    const jq::Attacker king = jq::least_attacker(pos, pos.occupancy, jq::RED, square("f0"), 77);
    EXPECT_EQ(king.square, square("e0"));
    EXPECT_EQ(king.value, jq::KING_CAPTURER_VALUE);
}

struct ThreatCase {
    const char* name;
    const char* fen;
    int ThreatRevMode, ThreatRevSee, ThreatRevProb;
    int verdict, loss;
};

// Red's face-down piece on e3 (or d0) may hide a rook or a pawn.
const ThreatCase kThreatCases[] = {
    {"not attacked", "5k3/9/9/9/9/9/4X4/9/9/3KR4 w R1P1 0 1", 0, 0, 50, jq::THREAT_NONE, 0},
    {"attacked, nothing recaptures", "5k3/9/9/9/9/4p4/4X4/9/9/3K5 w R1P1 0 1", 0, 0, 50,
     jq::THREAT_SEVERE, 500},
    {"a pawn takes, a rook retakes: the rook identity is lost",
     "5k3/9/9/9/9/4p4/4X4/9/9/3KR4 w R1P1 0 1", 0, 0, 50, jq::THREAT_SEVERE, 400},
    {"the same loss within the see margin", "5k3/9/9/9/9/4p4/4X4/9/9/3KR4 w R1P1 0 1", 0, 800, 50,
     jq::THREAT_MILD, 400},
    {"half the identities lose, by probability", "5k3/9/9/9/9/4p4/4X4/9/9/3KR4 w R1P1 0 1", 1, 0,
     50, jq::THREAT_SEVERE, 400},
    {"half the identities lose, below the probability asked",
     "5k3/9/9/9/9/4p4/4X4/9/9/3KR4 w R1P1 0 1", 1, 0, 51, jq::THREAT_MILD, 400},
    {"a rook takes, a rook retakes: no identity is worth more",
     "4rk3/9/9/9/9/9/4X4/9/9/3KR4 w R1P1 0 1", 0, 0, 50, jq::THREAT_MILD, 0},
    {"only the king attacks and the square is defended", "9/9/9/9/9/9/9/9/3k1K3/R2X5 w R1P1 0 1", 0,
     0, 50, jq::THREAT_MILD, 0},
    {"only the king attacks, undefended", "9/9/9/9/9/9/9/9/3k1K3/3X5 w R1P1 0 1", 0, 0, 50,
     jq::THREAT_SEVERE, 500},
};

TEST(Exchange, FaceDownThreatVerdictsAndLosses) {
    for (const ThreatCase& c : kThreatCases) {
        jq_testing::ParamOverride mode(jq::ThreatRevMode, c.ThreatRevMode);
        jq_testing::ParamOverride see(jq::ThreatRevSee, c.ThreatRevSee);
        jq_testing::ParamOverride prob(jq::ThreatRevProb, c.ThreatRevProb);
        const jq::Position pos = jq_testing::fen_position(c.fen);
        const int sq = pos.board[square("e3")] ? square("e3") : square("d0");
        int loss = -1;
        EXPECT_EQ(jq::face_down_threat(pos, sq, nullptr, loss), c.verdict) << c.name;
        EXPECT_EQ(loss, c.loss) << c.name;
    }
}

TEST(Exchange, FaceDownThreatTakesTheGivenAverages) {
    // A red rook attacks black's face-down pawn on e6, defended by nothing; red's own face-down
    // pieces stand aside. The given average of black does not change what black loses.
    const jq::Position pos = jq_testing::fen_position("3k5/9/9/4x4/9/9/9/9/4R4/3K5 b r1p1 0 1");
    int loss = 0;
    EXPECT_EQ(jq::face_down_threat(pos, square("e6"), nullptr, loss), jq::THREAT_SEVERE);
    EXPECT_EQ(loss, 500);
    const int values[2] = {0, 999};
    EXPECT_EQ(jq::face_down_threat(pos, square("e6"), values, loss), jq::THREAT_SEVERE);
    EXPECT_EQ(loss, 500);
}

TEST(Exchange, ThreatCacheKeepsFifteenSquaresAndReusesTheSixteenthSlot) {
    const jq::Position pos = jq_testing::fen_position(jq::START_FEN);
    jq::ThreatCache cache(pos);
    for (int sq = 0; sq < 15; ++sq) EXPECT_EQ(cache.lookup(sq), sq);
    EXPECT_EQ(cache.count, 15);
    EXPECT_EQ(cache.lookup(7), 7);
    EXPECT_EQ(cache.lookup(40), 15);
    EXPECT_EQ(cache.lookup(41), 15);
    EXPECT_EQ(cache.squares[15], 41);
    EXPECT_EQ(cache.lookup(40), 15);
    EXPECT_EQ(cache.squares[15], 40);
    EXPECT_EQ(cache.count, 15);
    EXPECT_EQ(cache.facedown_values[0], pos.hidden_value[0]);
    // The start position's face-down cannon on b2 is not attacked; verdict and loss are kept.
    const int slot = cache.lookup(square("b2"));
    EXPECT_EQ(cache.verdicts[slot], jq::THREAT_NONE);
    EXPECT_EQ(cache.losses[slot], 0);
}

// The swap-off written out: each side captures with its cheapest attacker, a king only when
// nothing would recapture, judged with the king still in place (it screens and blocks as it
// stood); every tie among cheapest attackers is tried, and every outcome kept.
class SwapOff {
  public:
    explicit SwapOff(const jq::Position& pos) : pos_(pos) {}

    std::set<int> outcomes(Move m) {
        results_.clear();
        jq_reference::Board b = jq_testing::reference_board(pos_);
        const int from = jq::move_from(m), to = jq::move_to(m);
        std::vector<int> gains = {value(b.sq[to], false)};
        const int mover = value(b.sq[from], true);
        b.sq[to] = b.sq[from];
        b.sq[from] = 0;
        gains.push_back(mover - gains.back());
        play(b, to, pos_.side_to_move ^ 1, gains);
        return results_;
    }

  private:
    int value(int code, bool capturer) const {
        const int type = code & 15;
        if (type == jq::KING) return capturer ? jq::KING_CAPTURER_VALUE : 0;
        if (type == jq::FACE_DOWN) return pos_.hidden_value[code >> 4];
        return jq::piece_value[type];
    }

    std::vector<int> attackers(const jq_reference::Board& b, int to, int side) const {
        std::vector<int> found;
        for (int s = 0; s < 90; ++s) {
            if (s != to && b.sq[s] && (b.sq[s] >> 4) == side && jq_reference::reaches(b, s, to)) {
                found.push_back(s);
            }
        }
        return found;
    }

    // `gains` ends with what the side to capture would win by capturing the piece on `to`.
    void play(const jq_reference::Board& b, int to, int side, std::vector<int> gains) {
        std::vector<int> found = attackers(b, to, side);
        int cheapest = jq::NO_ATTACKER_VALUE;
        for (int s : found) cheapest = std::min(cheapest, value(b.sq[s], true));
        bool captured = false;
        for (int s : found) {
            if (value(b.sq[s], true) != cheapest) continue;
            jq_reference::Board next = b;
            next.sq[to] = b.sq[s];
            next.sq[s] = 0;
            const bool king = (b.sq[s] & 15) == jq::KING;
            if (king && !attackers(b, to, side ^ 1).empty()) continue;
            captured = true;
            std::vector<int> longer = gains;
            longer.push_back(cheapest - longer.back());
            if (king) {
                back_up(longer);
            } else {
                play(next, to, side ^ 1, longer);
            }
        }
        if (!captured) back_up(gains);
    }

    // The last entry is a capture nobody makes; each side before it may stop.
    void back_up(std::vector<int> gains) {
        gains.pop_back();
        for (std::size_t d = gains.size() - 1; d > 0; --d) {
            gains[d - 1] = std::min(gains[d - 1], -gains[d]);
        }
        results_.insert(std::clamp(gains[0], jq::SEE_VALUE_MIN, jq::SEE_VALUE_MAX));
    }

    const jq::Position& pos_;
    std::set<int> results_;
};

TEST(Exchange, SeeValueMatchesSwapOffOnRandomPositions) {
    std::mt19937_64 rng(16);
    int moves_checked = 0, single_outcome = 0, nonzero = 0;
    for (int n = 0; n < 400; ++n) {
        const jq::Position pos = jq_testing::random_position(rng);
        SwapOff swap(pos);
        Move moves[jq::MAX_MOVES];
        const int count = pos.generate_moves(moves);
        for (int i = 0; i < count; ++i) {
            const std::set<int> outcomes = swap.outcomes(moves[i]);
            const int value = jq::see_value(pos, moves[i]);
            EXPECT_TRUE(outcomes.count(value))
                << jq_testing::fen_of(pos) << " " << jq::move_to_uci(moves[i]) << " " << value;
            ++moves_checked;
            single_outcome += outcomes.size() == 1;
            nonzero += value != 0;
        }
    }
    EXPECT_GT(moves_checked, 10000);
    EXPECT_GT(nonzero, 1000);
    EXPECT_GT(single_outcome, moves_checked * 9 / 10);
}

}  // namespace
}  // namespace jq_testing
