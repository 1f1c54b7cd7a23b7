#include "engine/position/tables.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/position/board.h"
#include "engine/position/zobrist.h"

namespace {

using namespace jq;

int sq(const char* name) {
    return square_of(name[0] - 'a', name[1] - '0');
}

std::vector<int> squares(const char* names) {
    std::vector<int> out;
    for (std::string s(names); !s.empty();) {
        out.push_back(sq(s.c_str()));
        s = s.size() > 2 ? s.substr(3) : "";
    }
    return out;
}

template <std::size_t N>
std::vector<int> list(const std::uint8_t (&table)[N], int count) {
    return std::vector<int>(table, table + count);
}

class TablesTest : public ::testing::Test {
  protected:
    void SetUp() override { init_bitboard_tables(); }
};

TEST_F(TablesTest, KnightTargetsAndLegsAtTheCorners) {
    EXPECT_EQ(list(knight_to[sq("a0")], knight_count[sq("a0")]), squares("b2 c1"));
    EXPECT_EQ(list(knight_leg[sq("a0")], knight_count[sq("a0")]), squares("a1 b0"));
    EXPECT_EQ(list(knight_to[sq("i9")], knight_count[sq("i9")]), squares("h7 g8"));
    EXPECT_EQ(list(knight_leg[sq("i9")], knight_count[sq("i9")]), squares("i8 h9"));
}

TEST_F(TablesTest, KnightSourcesOfACentralSquare) {
    int e4 = sq("e4");
    EXPECT_EQ(list(knight_from[e4], knight_from_count[e4]), squares("d2 c3 c5 d6 f6 g5 g3 f2"));
    EXPECT_EQ(list(knight_from_leg[e4], knight_from_count[e4]), squares("d3 d3 d5 d5 f5 f5 f3 f3"));
    for (int i = 0; i < knight_from_count[e4]; ++i) {
        EXPECT_EQ(knight_leg_of[knight_from[e4][i]][e4], knight_from_leg[e4][i]);
        EXPECT_TRUE(knight_attackers_bb[e4].test(knight_from[e4][i]));
    }
}

TEST_F(TablesTest, ElephantAndAdvisorTargetsIgnoreRiverAndPalace) {
    EXPECT_EQ(list(elephant_to[sq("e4")], elephant_count[sq("e4")]), squares("g6 g2 c6 c2"));
    EXPECT_EQ(list(elephant_eye[sq("e4")], elephant_count[sq("e4")]), squares("f5 f3 d5 d3"));
    EXPECT_EQ(list(elephant_to[sq("a0")], elephant_count[sq("a0")]), squares("c2"));
    EXPECT_EQ(list(advisor_to[sq("e4")], advisor_count[sq("e4")]), squares("f5 f3 d5 d3"));
    EXPECT_EQ(elephant_eye_of[sq("e4")][sq("g6")], sq("f5"));
    EXPECT_EQ(elephant_eye_of[sq("g6")][sq("e4")], sq("f5"));
    EXPECT_EQ(elephant_eye_of[sq("e4")][sq("e6")], 255);
}

TEST_F(TablesTest, KingStepsStayInThePalace) {
    struct Case {
        const char* squares;
        int count;
    } cases[] = {{"e1 e8", 4},
                 {"e0 d1 f1 e2 e9 d8 f8 e7", 3},
                 {"d0 f0 d2 f2 d9 f9 d7 f7", 2},
                 {"c0 g1 e3 e6 d3 a5", 0}};
    for (const Case& c : cases) {
        for (int s : squares(c.squares)) EXPECT_EQ(king_count[s], c.count) << s;
    }
    EXPECT_EQ(list(king_to[sq("e1")], 4), squares("e2 e0 f1 d1"));
    EXPECT_EQ(king_bb[sq("d0")], square_bit[sq("d1")] | square_bit[sq("e0")]);
}

TEST_F(TablesTest, PawnTargetsWidenAcrossTheRiver) {
    auto set = [](const char* names) {
        Bitboard bb{};
        for (int s : squares(names)) bb.set(s);
        return bb;
    };
    EXPECT_EQ(pawn_targets_bb[RED][sq("e4")], set("e5"));
    EXPECT_EQ(pawn_targets_bb[RED][sq("e5")], set("d5 f5 e6"));
    EXPECT_EQ(pawn_targets_bb[RED][sq("e9")], set("d9 f9"));
    EXPECT_EQ(pawn_targets_bb[BLACK][sq("e5")], set("e4"));
    EXPECT_EQ(pawn_targets_bb[BLACK][sq("e4")], set("e3 d4 f4"));
    EXPECT_EQ(pawn_attackers_bb[RED][sq("e6")], set("e5 d6 f6"));
}

TEST_F(TablesTest, RaysAndDirections) {
    EXPECT_EQ(list(ray_squares[sq("e0")][3], ray_length[sq("e0")][3]), squares("d0 c0 b0 a0"));
    EXPECT_EQ(ray_length[sq("a0")][1], 0);
    EXPECT_EQ(ray_length[sq("a0")][3], 0);
    EXPECT_EQ(ray_length[sq("a0")][0], 9);
    EXPECT_EQ(line_direction[sq("e4")][sq("e4")], -1);
    EXPECT_EQ(line_direction[sq("e0")][sq("e9")], 0);
    EXPECT_EQ(line_direction[sq("e9")][sq("e0")], 1);
    EXPECT_EQ(line_direction[sq("a3")][sq("i3")], 2);
    EXPECT_EQ(line_direction[sq("e0")][sq("f1")], -1);
}

TEST_F(TablesTest, KingZoneFlags) {
    int e0 = sq("e0");
    EXPECT_EQ(king_zone_flags[sq("d1")][e0], 6);
    EXPECT_EQ(king_zone_flags[sq("e1")][e0], 5);
    EXPECT_EQ(king_zone_flags[sq("a0")][e0], 1);
    EXPECT_EQ(king_zone_flags[sq("c2")][e0], 4);
    EXPECT_EQ(king_zone_flags[e0][e0], 5);
    EXPECT_EQ(king_zone_flags[sq("c3")][e0], 0);
}

TEST_F(TablesTest, StartIdentities) {
    EXPECT_EQ(start_identity[RED][sq("a0")], ROOK);
    EXPECT_EQ(start_identity[RED][sq("h0")], KNIGHT);
    EXPECT_EQ(start_identity[RED][sq("g0")], ELEPHANT);
    EXPECT_EQ(start_identity[RED][sq("f0")], ADVISOR);
    EXPECT_EQ(start_identity[RED][sq("e0")], 0);
    EXPECT_EQ(start_identity[RED][sq("b2")], CANNON);
    EXPECT_EQ(start_identity[RED][sq("i3")], PAWN);
    EXPECT_EQ(start_identity[BLACK][sq("h7")], CANNON);
    EXPECT_EQ(start_identity[BLACK][sq("c6")], PAWN);
    EXPECT_EQ(start_identity[BLACK][sq("a0")], 0);
    int points[2] = {0, 0};
    for (int s = 0; s < 90; ++s) {
        points[RED] += start_identity[RED][s] != 0;
        points[BLACK] += start_identity[BLACK][s] != 0;
    }
    EXPECT_EQ(points[RED], 15);
    EXPECT_EQ(points[BLACK], 15);
}

TEST_F(TablesTest, RayBlockersOnEmptyLinesAndWithOnePiece) {
    int first[4], second[4];
    ray_blockers(sq("e4"), square_bit[sq("e4")], first, second);
    for (int d = 0; d < 4; ++d) {
        EXPECT_EQ(first[d], -1);
        EXPECT_EQ(second[d], -1);
    }
    ray_blockers(sq("e4"), square_bit[sq("e7")] | square_bit[sq("a4")], first, second);
    EXPECT_EQ(first[0], sq("e7"));
    EXPECT_EQ(second[0], -1);
    EXPECT_EQ(first[3], sq("a4"));
    EXPECT_EQ(second[3], -1);
}

// Against a plain walk along the rays, over random occupancies that exercise every word boundary.
TEST_F(TablesTest, RayBlockersMatchAWalk) {
    std::mt19937_64 rng(7);
    for (int trial = 0; trial < 2000; ++trial) {
        Bitboard occ{rng() & rng(), rng() & rng() & ALL_SQUARES.hi};
        int from = static_cast<int>(rng() % 90);
        int first[4], second[4];
        ray_blockers(from, occ, first, second);
        for (int d = 0; d < 4; ++d) {
            int found[2] = {-1, -1}, n = 0;
            for (int i = 0; i < ray_length[from][d] && n < 2; ++i) {
                if (occ.test(ray_squares[from][d][i])) found[n++] = ray_squares[from][d][i];
            }
            ASSERT_EQ(first[d], found[0]) << from << " " << d;
            ASSERT_EQ(second[d], found[1]) << from << " " << d;
        }
    }
}

// splitmix64 as published: add the golden-ratio increment, then mix.
std::uint64_t splitmix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

TEST_F(TablesTest, ZobristKeysComeFromOneSplitmixStream) {
    std::uint64_t state = 0;
    ASSERT_EQ(splitmix64(state), 0xe220a8397b1dcdafULL);  // the published first output of seed 0
    state = 0x6A6965716931;
    EXPECT_EQ(zobrist_piece[0][0], splitmix64(state));
    EXPECT_EQ(zobrist_piece[0][1], splitmix64(state));
    for (int i = 2; i < 90; ++i) splitmix64(state);
    EXPECT_EQ(zobrist_piece[1][0], splitmix64(state));
    for (int i = 91; i < 2880; ++i) splitmix64(state);
    EXPECT_EQ(zobrist_side, splitmix64(state));
    EXPECT_EQ(zobrist_pool[0][0][0], splitmix64(state));
    for (int i = 1; i < 95; ++i) splitmix64(state);
    EXPECT_EQ(zobrist_pool[1][5][7], splitmix64(state));
}

}  // namespace
