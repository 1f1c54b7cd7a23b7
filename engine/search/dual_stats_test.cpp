#include "engine/search/dual_stats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/net/net_testing.h"

namespace jq {
namespace {

std::string file_text(const std::string& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(DualStatsFile, EachRunThatEvaluatedAppendsOneLine) {
    const std::string file = jq_testing::temp_path("dualstats-append");
    std::filesystem::remove(file);
    append_dual_stats(file.c_str(), {3, 0, 0});
    append_dual_stats(file.c_str(), {0, 18446744073709551615ull, 7});
    EXPECT_EQ(file_text(file), "3 0 0\n0 18446744073709551615 7\n");
    std::filesystem::remove(file);
}

TEST(DualStatsFile, NothingWhenNeitherNetCountedOrTheFileWontOpen) {
    const std::string file = jq_testing::temp_path("dualstats-none");
    append_dual_stats(file.c_str(), {0, 0, 5});
    EXPECT_FALSE(std::filesystem::exists(file));
    append_dual_stats(nullptr, {1, 1, 1});
    append_dual_stats((file + "-no-such-folder/stats").c_str(), {1, 1, 1});
    EXPECT_FALSE(std::filesystem::exists(file + "-no-such-folder"));
}

}  // namespace
}  // namespace jq
