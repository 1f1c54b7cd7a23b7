#include "app/engine_host/engine_discovery.h"

#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

void make_file(const fs::path& path, mode_t mode = 0644) {
    write_file(path, "x");
    ::chmod(path.c_str(), mode);
}

Strings names_of(const std::vector<Json>& list) {
    Strings names;
    for (const Json& record : list) names.push_back(record.at("name"));
    return names;
}

Strings sorted(Strings names) {
    std::sort(names.begin(), names.end());
    return names;
}

class EngineDiscoveryTest : public ::testing::Test {
  protected:
    fs::path engines() const { return base_.path() / "engines"; }
    Strings scan_names(int level = 8) {
        auto scanned = scan_engines(base_.path(), level);
        EXPECT_TRUE(scanned) << scanned.error().text();
        return scanned ? names_of(*scanned) : Strings{};
    }

    TempFolder base_;
};

TEST(EngineIdForPath, IsTheStartOfTheTextsSha256) {
    EXPECT_EQ(engine_id_for_path("abc"), "local-ba7816bf8f01cfea");
    EXPECT_EQ(engine_id_for_path(""), "local-e3b0c44298fc1c14");
    EXPECT_EQ(engine_id_for_path("/opt/engines/引擎.exe").size(), 22u);
}

TEST(EngineTierRank, RanksRunnableBuildsFirstAndOthersAtZero) {
    struct Case {
        std::string name;
        int level;
        int rank;
    };
    const std::vector<Case> cases = {
        {"dravonix-ssse3", 2, 1},   {"dravonix-sse41-popcnt", 2, 2}, {"dravonix-avx2", 2, -3},
        {"dravonix-avx2", 3, 3},    {"dravonix-bmi2", 3, -4},        {"dravonix-bmi2", 4, 4},
        {"dravonix-avxvnni", 5, 5}, {"dravonix-avx512f", 5, -6},     {"dravonix-avx512", 7, 7},
        {"dravonix-vnni512", 8, 8}, {"dravonix-universal", 8, -9},   {"Dravonix-avx2", 8, 0},
        {"dravonix_avx2", 8, 0},    {"dravonix-avx2-1", 8, 0},       {"", 8, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(engine_tier_rank(c.name, c.level), c.rank) << c.name << " at " << c.level;
    }
}

TEST_F(EngineDiscoveryTest, OrdersOneFamilyByWhatTheProcessorRuns) {
    for (const char* name : {"dravonix-avx2.exe", "dravonix-bmi2.exe", "other.exe"}) {
        make_file(engines() / name);
    }
    EXPECT_EQ(scan_names(3), (Strings{"dravonix-avx2", "other", "dravonix-bmi2"}));

    for (const char* name : {"dravonix-ssse3.exe", "dravonix-sse41-popcnt.exe",
                             "dravonix-avxvnni.exe", "dravonix-avx512f.exe", "dravonix-avx512.exe",
                             "dravonix-vnni512.exe", "dravonix-universal.exe"}) {
        make_file(engines() / name);
    }
    EXPECT_EQ(scan_names(4),
              (Strings{"dravonix-bmi2", "dravonix-avx2", "dravonix-sse41-popcnt", "dravonix-ssse3",
                       "other", "dravonix-avxvnni", "dravonix-avx512f", "dravonix-avx512",
                       "dravonix-vnni512", "dravonix-universal"}));
    for (int level = 2; level <= 8; ++level) {
        EXPECT_EQ(scan_names(level).back(), "dravonix-universal") << level;
    }
}

TEST_F(EngineDiscoveryTest, BuildsFiveKeyRecordsFromThePathText) {
    make_file(engines() / "Dravonix-avx2.exe");
    auto scanned = scan_engines(base_.path(), 8);
    ASSERT_TRUE(scanned);
    std::string path = (engines() / "Dravonix-avx2.exe").string();
    EXPECT_EQ(Json(*scanned),
              Json::parse(R"([{"comm":"process","engineId":")" + engine_id_for_path(path) +
                          R"(","name":"Dravonix-avx2",)" + R"("path":)" + Json(path).dump() +
                          R"(,"protocol":"unknown"}])"));
    // The same file gives the same identifier on every scan.
    EXPECT_EQ(Json(*scan_engines(base_.path(), 2)), Json(*scanned));
}

TEST_F(EngineDiscoveryTest, TakesExeNamesAndExecutableFiles) {
    struct Case {
        std::string file;
        mode_t mode;
        std::string name;  // empty: not taken
    };
    const std::vector<Case> cases = {
        {"engine.exe", 0644, "engine"}, {"ENGINE.EXE", 0644, ""},   {"Engine.Exe", 0644, ""},
        {"tool.exe.bak", 0644, ""},     {".exe", 0644, ""},         {"a.b.exe", 0644, "a.b"},
        {"notes.txt", 0644, ""},        {"runner", 0755, "runner"}, {"go.sh", 0700, "go.sh"},
        {"LOUD.EXE", 0744, "LOUD.EXE"}, {"fast.exe", 0755, "fast"}, {"readme", 0644, ""},
    };
    Strings expected;
    for (const Case& c : cases) {
        make_file(engines() / c.file, c.mode);
        if (!c.name.empty()) expected.push_back(c.name);
    }
    fs::create_directories(engines() / "x.exe");
    fs::create_symlink(base_.path() / "gone", engines() / "broken.exe");
    fs::create_symlink(base_.path() / "gone", engines() / "broken");
    expected.push_back("broken");
    EXPECT_EQ(sorted(scan_names()), sorted(expected));
}

TEST_F(EngineDiscoveryTest, ReplacesWhatIsNotUtf8) {
    make_file(engines() / "\xff\xfe.exe");
    auto scanned = scan_engines(base_.path(), 8);
    ASSERT_TRUE(scanned);
    ASSERT_EQ(scanned->size(), 1u);
    const Json& record = scanned->front();
    std::string path = engines().string() + "/\xEF\xBF\xBD\xEF\xBF\xBD.exe";
    EXPECT_EQ(record.at("name"), "unknown");
    EXPECT_EQ(record.at("path"), path);
    EXPECT_EQ(record.at("engineId"), engine_id_for_path(path));
}

TEST_F(EngineDiscoveryTest, WalksEachFolderWhereItIsListed) {
    make_file(engines() / "first.exe");
    make_file(engines() / "sub" / "deeper" / "deep.exe");
    make_file(engines() / "last.exe");
    // Enough records of one rank that an unstable sort would reorder them.
    for (int n = 0; n < 40; ++n) make_file(engines() / ("e" + std::to_string(n) + ".exe"));
    // The system's listing order decides; a folder's records come in its place.
    Strings expected;
    for (const auto& entry : fs::directory_iterator(engines())) {
        std::string name = entry.path().filename();
        expected.push_back(name == "sub" ? "deep" : entry.path().stem().string());
    }
    EXPECT_EQ(scan_names(), expected);
}

TEST_F(EngineDiscoveryTest, FollowsFolderLinksButNoCycle) {
    make_file(engines() / "real" / "linked.exe");
    fs::create_directory_symlink(engines() / "real", engines() / "alias");
    fs::create_directory_symlink(engines(), engines() / "real" / "up");
    fs::create_directory_symlink("..", engines() / "real" / "parent");
    auto scanned = scan_engines(base_.path(), 8);
    ASSERT_TRUE(scanned);
    Strings paths;
    for (const Json& record : *scanned) paths.push_back(record.at("path"));
    EXPECT_EQ(sorted(paths), sorted({(engines() / "alias" / "linked.exe").string(),
                                     (engines() / "real" / "linked.exe").string()}));
}

TEST_F(EngineDiscoveryTest, AMissingFolderIsNoErrorButAFileIs) {
    EXPECT_EQ(scan_names(), Strings{});
    make_file(engines());
    auto scanned = scan_engines(base_.path(), 8);
    ASSERT_FALSE(scanned);
    EXPECT_EQ(scanned.error(), AppError::engine("读取目录失败: Not a directory (os error 20)"));
}

}  // namespace
}  // namespace tv
