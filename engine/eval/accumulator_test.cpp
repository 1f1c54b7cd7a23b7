#include "engine/eval/accumulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <memory>
#include <random>
#include <thread>

#include "engine/eval/forward_oracle.h"
#include "engine/position/position_testing.h"
#include "engine/position/zobrist.h"

namespace jq {
namespace {

using oracle::Image;
using oracle::Shape;

constexpr const char* kStart = "xxxxkxxxx/9/1x5x1/x1x1x1x1x/9/9/X1X1X1X1X/1X5X1/9/XXXXKXXXX";

void expect_same(const Accumulator& got, const Accumulator& want, int width, const char* what) {
    for (int p = 0; p < 2; ++p) {
        ASSERT_EQ(std::vector(got.values[p], got.values[p] + width),
                  std::vector(want.values[p], want.values[p] + width))
            << what << " perspective " << p;
        ASSERT_EQ(std::vector(got.psqt[p], got.psqt[p] + 16),
                  std::vector(want.psqt[p], want.psqt[p] + 16))
            << what << " perspective " << p;
        ASSERT_EQ(got.king_bucket[p], want.king_bucket[p]) << what;
        ASSERT_EQ(got.king_mirror[p], want.king_mirror[p]) << what;
    }
    ASSERT_EQ(got.material, want.material) << what;
    ASSERT_EQ(got.plies_since_capture, want.plies_since_capture) << what;
    ASSERT_EQ(got.piece_count, want.piece_count) << what;
    ASSERT_EQ(got.face_down_count, want.face_down_count) << what;
}

// The search's null move: the other side moves next, one more ply without a capture.
void play_null_move(Position& pos) {
    pos.side_to_move ^= 1;
    ++pos.plies_since_capture;
    pos.key ^= zobrist_side;
    pos.key_history.push_back(pos.key);
    pos.check_history.push_back(
        pos.attacked_by_opponent(pos.side_to_move, pos.king_square[pos.side_to_move]));
    pos.move_history.push_back(std::int32_t(NULL_MOVE_CODE));
    PlyHistory plain{};
    plain.run_known = 1;
    pos.ply_history.push_back(plain);
}

// A random legal move with a random identity for a reveal, or none when there is no move.
Move random_move(const Position& pos, std::mt19937_64& rng) {
    Move list[MAX_MOVES];
    const int n = pos.legal_moves(list);
    if (n == 0) return MOVE_NONE;
    Move m = list[rng() % n];
    const int side = pos.side_to_move;
    if (piece_type(pos.board[move_from(m)]) == FACE_DOWN) {
        int identity;
        do identity = int(rng() % 6);
        while (pos.pool[side][identity] == 0);
        m = with_identity(m, identity + ROOK);
    }
    return m;
}

bool in_check(const Position& pos) {
    return pos.check_history.back() != 0;
}

// Along random games the chained updates equal a refresh of every position, field by field.
TEST(Accumulator, UpdatesAlongRandomGamesEqualRefreshes) {
    std::mt19937_64 rng(21);
    for (std::uint32_t scheme = 0; scheme < 4; ++scheme) {
        const Image im =
            oracle::random_image(Shape{.version = 1, .width = 128, .scheme = scheme}, 100 + scheme);
        ASSERT_TRUE(im.load("games.nnue"));
        for (int game = 0; game < 12; ++game) {
            Position pos =
                game % 3 ? jq_testing::random_position(rng) : jq_testing::board_position(kStart);
            Accumulator parent, child, fresh;
            accumulator_refresh(pos, parent);
            expect_same(parent, oracle::accumulator(im, pos), 128, "first refresh");
            for (int ply = 0; ply < 80; ++ply) {
                FeatureDelta delta{};
                if (rng() % 8 == 0 && !in_check(pos)) {
                    play_null_move(pos);
                } else {
                    const Move m = random_move(pos, rng);
                    if (m == MOVE_NONE) break;
                    pos.feature_delta(m, delta);
                    UndoInfo undo;
                    pos.do_move(m, undo);
                }
                accumulator_update(parent, child, delta);
                accumulator_refresh(pos, fresh);
                expect_same(child, fresh, 128, "update");
                if (ply % 16 == 0) expect_same(fresh, oracle::accumulator(im, pos), 128, "oracle");
                parent = child;
            }
        }
    }
}

// A king may stand outside its palace, even in the other side's, where it moves on that palace's
// points; its bucket is taken from the nearest square of its own palace.
TEST(Accumulator, KingsOutsideTheirPalacesUnderEveryScheme) {
    const char* boards[] = {
        "3k5/4K4/9/9/9/9/9/9/9/R7X",      // the red king in the black palace
        "x8/9/9/9/2k6/9/4K4/9/1C7/R7X",   // both kings outside any palace
        "4K4/9/9/9/9/9/9/9/3k1c3/X3R3X",  // each king in the other palace
    };
    for (std::uint32_t scheme = 0; scheme < 4; ++scheme) {
        const Image im =
            oracle::random_image(Shape{.version = 1, .width = 128, .scheme = scheme}, 60 + scheme);
        ASSERT_TRUE(im.load("palace.nnue"));
        for (const char* board : boards)
            for (int side = 0; side < 2; ++side) {
                const Position pos = jq_testing::board_position(board, side);
                Accumulator parent, child, fresh;
                accumulator_refresh(pos, parent);
                expect_same(parent, oracle::accumulator(im, pos), 128, board);
                Move list[MAX_MOVES];
                const int n = pos.legal_moves(list);
                for (int i = 0; i < n; ++i) {
                    Move m = list[i];
                    if (piece_type(pos.board[move_from(m)]) == FACE_DOWN)
                        m = with_identity(m, CANNON);
                    Position after = pos;
                    FeatureDelta delta;
                    after.feature_delta(m, delta);
                    UndoInfo undo;
                    after.do_move(m, undo);
                    accumulator_update(parent, child, delta);
                    accumulator_refresh(after, fresh);
                    expect_same(child, fresh, 128, board);
                    expect_same(fresh, oracle::accumulator(im, after), 128, board);
                }
            }
    }
}

// Threads that refresh at once, each through its own cache, each get their own positions' sums.
TEST(Accumulator, EachThreadRefreshesThroughItsOwnCache) {
    const Image im = oracle::random_image(Shape{.version = 1, .width = 256, .scheme = 3}, 31);
    ASSERT_TRUE(im.load("threads.nnue"));
    std::mt19937_64 rng(32);
    std::vector<Position> positions;
    std::vector<Accumulator> want;
    for (int i = 0; i < 12; ++i) {
        positions.push_back(jq_testing::random_position(rng));
        want.push_back(oracle::accumulator(im, positions.back()));
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            Accumulator acc;
            for (int round = 0; round < 300; ++round) {
                const std::size_t i = (round * (t + 1) + t) % positions.size();
                accumulator_refresh(positions[i], acc);
                for (int p = 0; p < 2; ++p)
                    if (!std::equal(acc.values[p], acc.values[p] + 256, want[i].values[p]) ||
                        !std::equal(acc.psqt[p], acc.psqt[p] + 16, want[i].psqt[p]))
                        ++wrong;
                if (round == 150) release_refresh_cache();  // the next refresh makes a new one
            }
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(Accumulator, ANewNetEmptiesTheRefreshCache) {
    const Position pos = jq_testing::board_position(kStart);
    const Image first = oracle::random_image(Shape{.version = 1, .width = 128}, 1);
    const Image second = oracle::random_image(Shape{.version = 1, .width = 128}, 2);
    Accumulator acc;
    for (const Image* im : {&first, &second, &second, &first}) {
        ASSERT_TRUE(im->load("cache.nnue"));
        accumulator_refresh(pos, acc);
        expect_same(acc, oracle::accumulator(*im, pos), 128, "after a load");
    }
}

TEST(Accumulator, NarrowingsToSixteenBitsSaturate) {
    const Image im = oracle::random_image(Shape{.version = 1, .width = 128}, 4);
    ASSERT_TRUE(im.load("narrow.nnue"));
    // Fifteen face-up rooks a side and full pools: 38220 of material.
    Position pos = jq_testing::board_position("rrrrkrrrr/rrrrrrr2/9/9/9/9/9/9/RRRRRRR2/RRRRKRRRR");
    pos.plies_since_capture = INT32_MAX;
    Accumulator acc, after_null;
    accumulator_refresh(pos, acc);
    EXPECT_EQ(acc.material, 32767);
    EXPECT_EQ(acc.plies_since_capture, 32767);
    accumulator_update(acc, after_null, FeatureDelta{});
    EXPECT_EQ(after_null.plies_since_capture, 32767);
    FeatureDelta delta;
    pos.feature_delta(make_move(9 + 6, 18 + 6), delta);  // g1-g2, no capture
    EXPECT_EQ(delta.plies_since_capture, 32767);
}

// Plies 0..5 of one game with their positions and the deltas of the moves between them.
struct Line {
    std::vector<Position> positions;
    std::unique_ptr<EvalStack> stack = std::make_unique<EvalStack>();

    Line() {
        std::mt19937_64 rng(8);
        positions.push_back(jq_testing::board_position(kStart));
        for (auto& slot : stack->ply_deltas) slot = PlyDelta{0xFF, 0, {}};
        for (int ply = 1; ply <= 5; ++ply) {
            Position pos = positions.back();
            const Move m = random_move(pos, rng);
            pos.feature_delta(m, stack->ply_deltas[ply].delta);
            UndoInfo undo;
            pos.do_move(m, undo);
            positions.push_back(pos);
        }
    }
    Accumulator refreshed(int ply) const {
        Accumulator acc;
        accumulator_refresh(positions[ply], acc);
        return acc;
    }
    void ensure(int ply) { ensure_accumulator(*stack, positions[ply], ply); }
    bool current(int ply) const { return stack->acc_state[ply] & 1; }
};

class LazyBringUp : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(oracle::random_image(Shape{.version = 1, .width = 256}, 9).load("lazy.nnue"));
    }
};

TEST_F(LazyBringUp, UpdatesFromTheNearestCurrentPly) {
    Line line;
    line.stack->accumulators[2] = line.refreshed(2);
    line.stack->acc_state[2] = 1;
    line.ensure(5);
    for (int ply = 3; ply <= 5; ++ply) {
        EXPECT_TRUE(line.current(ply));
        expect_same(line.stack->accumulators[ply], line.refreshed(ply), 256, "brought up");
    }
    line.stack->accumulators[4].material = 12345;  // a current ply is left alone
    line.ensure(4);
    EXPECT_EQ(line.stack->accumulators[4].material, 12345);
    EXPECT_FALSE(line.current(1));
}

TEST_F(LazyBringUp, RefreshesWhenNoEarlierPlyIsCurrentOrADeltaIsUnusable) {
    Line line;
    line.ensure(0);
    EXPECT_TRUE(line.current(0));
    expect_same(line.stack->accumulators[0], line.refreshed(0), 256, "root");

    line.stack->ply_deltas[3].refresh_required = 1;
    line.stack->ply_deltas[4].delta_valid = 0;
    line.ensure(5);
    EXPECT_TRUE(line.current(1));
    EXPECT_TRUE(line.current(2));
    EXPECT_FALSE(line.current(3));
    EXPECT_FALSE(line.current(4));
    EXPECT_TRUE(line.current(5));
    expect_same(line.stack->accumulators[5], line.refreshed(5), 256, "refreshed ply");
    expect_same(line.stack->accumulators[2], line.refreshed(2), 256, "updated ply");
}

TEST_F(LazyBringUp, WithoutANetOnlyMarksThePlies) {
    Line line;
    line.stack->accumulators[3].material = 777;
    line.stack->accumulators[0].material = 555;
    line.stack->acc_state[0] = 1;
    qnn_net.net_loaded = false;
    line.ensure(3);
    qnn_net.net_loaded = true;
    for (int ply = 0; ply <= 3; ++ply) EXPECT_TRUE(line.current(ply));
    EXPECT_EQ(line.stack->accumulators[3].material, 777);
}

}  // namespace
}  // namespace jq
