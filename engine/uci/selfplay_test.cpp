// Self-play: seeds and deals against their written-out definition, the record layout, and the
// command through the real executable.

#include "engine/uci/selfplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/position/position_testing.h"
#include "engine/uci/testdata/transcript.h"

namespace jq_testing {
namespace {

TEST(Selfplay, TheGeneratorIsTheStandardOne) {
    std::mt19937_64 rng(5489);
    rng.discard(9999);
    EXPECT_EQ(rng(), 9981545732273789042ull);
}

struct DealCase {
    std::uint64_t seed;
    int red[15], black[15];
};

// From testdata/selfplay_deals.py: seed 1, games 0 to 2.
const DealCase kDeals[] = {
    {9218370948366668712ull,
     {1, 5, 3, 0, 2, 0, 2, 5, 4, 4, 5, 5, 3, 5, 1},
     {2, 5, 0, 3, 4, 3, 5, 5, 2, 4, 5, 5, 1, 1, 0}},
    {15537403130574667707ull,
     {2, 0, 5, 4, 5, 0, 1, 1, 4, 5, 5, 3, 5, 3, 2},
     {0, 5, 2, 0, 5, 1, 3, 1, 3, 4, 5, 2, 4, 5, 5}},
    {4596321354816073103ull,
     {5, 3, 2, 2, 0, 5, 1, 5, 1, 3, 5, 4, 5, 0, 4},
     {1, 3, 0, 5, 5, 4, 1, 5, 5, 4, 0, 5, 3, 2, 2}},
};

TEST(Selfplay, GameSeedsAndDealsFollowTheirDefinition) {
    const jq::Position start = jq_testing::fen_position(jq::START_FEN);
    for (int g = 0; g < 3; ++g) {
        const std::uint64_t seed = jq::game_seed(1, g);
        EXPECT_EQ(seed, kDeals[g].seed) << g;
        std::mt19937_64 rng(seed);
        const jq::Deal deal = jq::deal_identities(start, rng);
        for (int side = 0; side < 2; ++side) {
            std::vector<int> dealt, expected(side == 0 ? kDeals[g].red : kDeals[g].black,
                                             (side == 0 ? kDeals[g].red : kDeals[g].black) + 15);
            for (int sq = 0; sq < 90; ++sq) {
                if (deal[side][sq] >= 0) dealt.push_back(deal[side][sq]);
            }
            EXPECT_EQ(dealt, expected) << "game " << g << " side " << side;
        }
    }
}

TEST(Selfplay, ARecordIs112LittleEndianBytes) {
    jq::Position pos = jq_testing::fen_position("4k4/9/9/9/9/9/9/9/4R4/3K5 b - 7 1");
    jq::SearchResult result;
    result.score = -40000;
    result.depth = 40;
    const jq::Move move = jq::make_move(jq::square_of(4, 9), jq::square_of(5, 9));
    jq::TrainRecord r = jq::make_record(pos, result, move, 0x0102);
    r.result = -1;
    const auto b = jq::record_bytes(r);
    EXPECT_EQ(b[jq::square_of(4, 9)], jq::make_piece(jq::BLACK, jq::KING));
    EXPECT_EQ(b[90], 1);
    EXPECT_EQ(b[103] | b[104] << 8, std::uint16_t(std::int16_t(-32000)));
    EXPECT_EQ(b[105], 0xFF);
    EXPECT_EQ(b[106], 1 | 31 << 3) << "in check, depth 40 stored as 31";
    EXPECT_EQ(b[107], 0x02);
    EXPECT_EQ(b[108], 0x01);
    EXPECT_EQ(b[109] | b[110] << 8, int(move));
    EXPECT_EQ(b[111], 7);
}

std::vector<std::uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

int ply_of(const std::vector<std::uint8_t>& bytes, std::size_t record) {
    return bytes[record * 112 + 107] | bytes[record * 112 + 108] << 8;
}

class SelfplayRun : public ::testing::Test {
  protected:
    void TearDown() override { std::filesystem::remove(out); }
    Lines run(const std::string& args) {
        return EngineRun().replies("selfplay " + args + " out " + out + "\n");
    }
    const std::string out = scratch_path("selfplay.bin");
};

TEST_F(SelfplayRun, OneGameRecordsEveryPlyWithItsResult) {
    const Lines replies = run("games 1 random 0 nodes 300 seed 7");
    ASSERT_FALSE(replies.empty());
    EXPECT_EQ(replies.back().rfind("info string selfplay done 1 games, ", 0), 0u) << replies.back();
    const std::vector<std::uint8_t> bytes = file_bytes(out);
    ASSERT_GT(bytes.size(), 0u);
    ASSERT_EQ(bytes.size() % 112, 0u);
    const std::size_t n = bytes.size() / 112;
    const int red_result = std::int8_t(bytes[105]) * (bytes[90] == 0 ? 1 : -1);
    bool face_down_seen = false;
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* r = bytes.data() + i * 112;
        EXPECT_EQ(ply_of(bytes, i), int(i));
        EXPECT_EQ(std::int8_t(r[105]), r[90] == 0 ? red_result : -red_result) << i;
        EXPECT_LE(r[106] >> 3, 31);
        for (int sq = 0; sq < 90; ++sq) face_down_seen |= (r[sq] & 15) == 8;
    }
    EXPECT_TRUE(face_down_seen);
}

TEST_F(SelfplayRun, RandomOpeningPliesAreNotRecorded) {
    run("games 1 random 6 nodes 200 seed 3");
    const std::vector<std::uint8_t> bytes = file_bytes(out);
    ASSERT_GE(bytes.size(), 112u);
    EXPECT_LE(ply_of(bytes, 0), 6);
}

TEST_F(SelfplayRun, TwoRunsAppendTheSameRecords) {
    run("games 2 nodes 200 seed 9");
    const std::vector<std::uint8_t> once = file_bytes(out);
    run("games 2 nodes 200 seed 9");
    const std::vector<std::uint8_t> twice = file_bytes(out);
    ASSERT_EQ(twice.size(), 2 * once.size());
    EXPECT_TRUE(std::equal(once.begin(), once.end(), twice.begin() + once.size()));
}

TEST_F(SelfplayRun, EveryGameOfSeveralThreadsIsWritten) {
    const Lines replies = run("games 3 threads 2 random 0 nodes 200 seed 5");
    EXPECT_EQ(replies.back().rfind("info string selfplay done 3 games, ", 0), 0u) << replies.back();
    const std::vector<std::uint8_t> bytes = file_bytes(out);
    int starts = 0;
    for (std::size_t i = 0; i < bytes.size() / 112; ++i) starts += ply_of(bytes, i) == 0;
    EXPECT_EQ(starts, 3);
}

TEST_F(SelfplayRun, WithoutALimitTheDefaultNodesAreSearched) {
    const Lines replies = run("games 1 maxply 4 random 0 nodes 0");
    EXPECT_EQ(replies.back().rfind("info string selfplay done 1 games, 4 records", 0), 0u)
        << replies.back();
}

TEST_F(SelfplayRun, WithoutANetNothingIsPlayedAndNoFileOpened) {
    const Lines replies = EngineRun()
                              .program(netless_engine())
                              .replies("selfplay games 1 nodes 100 out " + out + "\n");
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[1].rfind("info string ERROR no evaluation net loaded", 0), 0u);
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(SelfplayRun, AWriteRefusedByTheFileSizeLimitIsReported) {
    const ProgramRun refused = run_program(
        "/bin/sh",
        {"-c", "ulimit -f 0; trap '' XFSZ; exec \"$0\" selfplay games 2 nodes 100 out \"$1\"",
         JQ_DRAVONIX, out},
        "", {}, folder_of(JQ_DRAVONIX));
    const Lines lines = split_lines(refused.out);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "info string selfplay: write failed: File too large");
    EXPECT_EQ(lines.back(), "info string selfplay done 0 games, 0 records -> " + out);
    EXPECT_EQ(refused.exit_code, 0);
}

TEST_F(SelfplayRun, ANetThatDoesNotLoadEndsTheCommand) {
    const Lines replies = run("evalfile /no/such.nnue games 1");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].rfind("info string selfplay: cannot load /no/such.nnue: ", 0), 0u)
        << replies[0];
    EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace jq_testing
