#include "engine/search/chance.h"

#include <gtest/gtest.h>

#include "engine/position/position_testing.h"
#include "engine/search/arith.h"
#include "engine/search/search_testing.h"

namespace jq_test {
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
}

}  // namespace
}  // namespace jq_test
