#include "engine/eval/features.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/position/position_testing.h"

namespace jq {
namespace {

using jq_testing::board_position;
constexpr jq_testing::Pools kNoPools = {};

// Only the scheme tables of the active net matter to the features.
void use_scheme(int scheme) {
    king_scheme_tables(scheme, qnn_net.king_bucket_of, qnn_net.king_mirror_of);
    qnn_net.pool_feature_base = int(king_buckets_of_scheme(scheme)) * 1440;
}

constexpr int kA0 = 0, kA1 = 9, kD0 = 3, kE0 = 4, kE9 = 85;

TEST(Features, BoardFeatureIndexFromEitherSide) {
    const int red_rook = make_piece(RED, ROOK), black_pawn = make_piece(BLACK, PAWN);
    EXPECT_EQ(board_feature(RED, 0, 0, red_rook, kA1), 90 * 1 + 9);
    EXPECT_EQ(board_feature(BLACK, 0, 0, red_rook, kA1), 90 * 9 + 9 * 8);  // enemy rook, rank 8
    EXPECT_EQ(board_feature(RED, 2, 1, black_pawn, kA1), 1440 * 2 + 90 * 14 + 9 + 8);
    EXPECT_EQ(board_feature(BLACK, 5, 0, make_piece(BLACK, KING), kE9), 1440 * 5 + 4);
    EXPECT_EQ(board_feature(RED, 0, 0, make_piece(BLACK, FACE_DOWN), 54), 90 * 15 + 54);
}

TEST(Features, KingsOutsideThePalaceStayInTheBucketTables) {
    for (int side = 0; side < 2; ++side)
        for (int sq = 0; sq < 90; ++sq) {
            const int k = palace_index(side, sq);
            ASSERT_GE(k, 0);
            ASSERT_LE(k, 8);
        }
    EXPECT_EQ(palace_index(RED, kA0), 0);
    EXPECT_EQ(palace_index(RED, 89), 8);
    EXPECT_EQ(palace_index(BLACK, kE9), 1);
    EXPECT_EQ(palace_index(BLACK, kE0), 7);
}

TEST(Features, SchemeTwoMirrorsFileFAndSharesBucketZero) {
    use_scheme(2);
    const int f0 = 5;
    EXPECT_EQ(king_bucket(qnn_net, RED, kD0), 0);
    EXPECT_EQ(king_mirror(qnn_net, RED, kD0), 0);
    EXPECT_EQ(king_bucket(qnn_net, RED, f0), 0);
    EXPECT_EQ(king_mirror(qnn_net, RED, f0), 1);
    EXPECT_EQ(king_bucket(qnn_net, RED, kE0), 1);
    EXPECT_EQ(board_feature(RED, 0, 1, make_piece(RED, KING), f0), 3);
}

TEST(Features, PoolFeaturesCountTheHiddenIdentities) {
    use_scheme(0);
    std::uint16_t list[kMaxActiveFeatures];
    const Position start =
        board_position("xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX", RED);
    const int n = active_features(qnn_net, start, RED, 0, 0, list);
    EXPECT_EQ(n, 32 + 30);
    std::vector<int> pool(list + 32, list + n), want;
    for (int f = 0; f < 30; ++f) want.push_back(1440 + f);
    std::sort(pool.begin(), pool.end());
    EXPECT_EQ(pool, want);
    EXPECT_EQ(net_material(start), 9930);

    const Position bare = board_position("4k4/9/9/9/9/9/9/9/9/R3K4", RED, kNoPools);
    EXPECT_EQ(active_features(qnn_net, bare, BLACK, 0, 0, list), 3);
    EXPECT_EQ(net_material(bare), 943);
}

TEST(Features, RevealRemovesTheLastPoolFeatureOfItsIdentity) {
    use_scheme(0);
    const jq_testing::Pools pools = {{{2, 0, 0, 0, 0, 3}, {}}};
    const Position pos = board_position("4k4/9/9/9/9/9/9/9/9/X3K4", RED, pools);
    FeatureDelta d;
    pos.feature_delta(with_identity(make_move(kA0, kA1), ROOK), d);
    EXPECT_EQ(d.valid, 1);
    EXPECT_EQ(d.removed_count, 2);
    EXPECT_EQ(d.added[RED], 90 * 1 + kA1);
    EXPECT_EQ(d.removed[RED][0], 90 * 7 + kA0);
    EXPECT_EQ(d.removed[RED][1], 1440 + 1);         // the second rook of red's group
    EXPECT_EQ(d.removed[BLACK][1], 1440 + 15 + 1);  // the same seen from black
    EXPECT_EQ(d.material_delta, 0);
    EXPECT_EQ(d.face_down_count, 0);
    EXPECT_EQ(d.plies_since_capture, 1);

    pos.feature_delta(with_identity(make_move(kA0, kA1), PAWN), d);
    EXPECT_EQ(d.material_delta, -101);
    EXPECT_EQ(d.removed[RED][1], 1440 + 10 + 2);  // the third pawn
}

TEST(Features, CapturingAFaceDownPieceKeepsThePools) {
    use_scheme(0);
    const Position pos = board_position("4k4/9/9/x8/R8/9/9/9/9/4K4", RED);
    FeatureDelta d;
    pos.feature_delta(make_move(45, 54), d);
    EXPECT_EQ(d.removed_count, 2);
    EXPECT_EQ(d.removed[RED][0], 90 * 1 + 45);
    EXPECT_EQ(d.removed[RED][1], 90 * 15 + 54);
    EXPECT_EQ(d.removed[BLACK][1], 90 * 7 + 9 * 3);
    EXPECT_EQ(d.material_delta, 0);
    EXPECT_EQ(d.piece_count, 3);
    EXPECT_EQ(d.face_down_count, 0);
    EXPECT_EQ(d.plies_since_capture, 0);

    const Position rook = board_position("4k4/9/9/r8/R8/9/9/9/9/4K4", RED, kNoPools);
    rook.feature_delta(make_move(45, 54), d);
    EXPECT_EQ(d.material_delta, -943);
}

TEST(Features, KingBucketChangeRefreshesOnlyItsPerspective) {
    use_scheme(1);
    const Position pos = board_position("4k4/9/9/4x4/9/9/9/9/9/3K4R", RED);
    FeatureDelta d;
    pos.feature_delta(make_move(kD0, kE0), d);
    EXPECT_EQ(d.refresh[RED], 1);
    EXPECT_EQ(d.refresh[BLACK], 0);
    EXPECT_EQ(d.king_bucket[RED], 1);
    EXPECT_EQ(d.king_bucket[BLACK], 1);
    ASSERT_EQ(d.list_count[RED], 4 + 30);
    std::vector<int> list(d.list[RED], d.list[RED] + 4);
    std::sort(list.begin(), list.end());
    const std::vector<int> want = {1440 + kE0, 1440 + 90 + 8, 1440 + 90 * 8 + kE9,
                                   1440 + 90 * 15 + 9 * 6 + 4};
    EXPECT_EQ(list, want);
    EXPECT_EQ(d.added[BLACK], 1440 + 90 * 8 + 9 * 9 + 4);
    EXPECT_EQ(d.removed[BLACK][0], 1440 + 90 * 8 + 9 * 9 + 3);
    EXPECT_EQ(d.removed_count, 1);
}

}  // namespace
}  // namespace jq
