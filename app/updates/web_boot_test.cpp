#include "app/updates/web_boot.h"

#include <gtest/gtest.h>

#include <set>

#include "app/updates/bundle_testing.h"

namespace tv {
namespace {

namespace fs = std::filesystem;
using testdata::FakeHost;
using testdata::kIdentity;
using testdata::read_file;
using testdata::write_file;
using Kind = RemovalJob::Kind;

constexpr std::uint32_t kMaxAttempts = 4294967295u;
const std::optional<std::string> none;

TEST(PlanBoot, TransitionTable) {
    const std::set<std::string> ready = {"1.1.0.3", "1.1.0.4", "1.1.0.5"};
    auto usable = [&](const std::string& v) { return ready.count(v) > 0; };
    const std::string id = kIdentity;

    struct Case {
        const char* name;
        WebState found;
        WebState expected;
        RemovalJob removal;
    } cases[] = {
        {"identity differs: reset",
         {"other", "1.1.0.3", "1.1.0.2", "1.1.0.4", 1},
         {id, none, none, none, 0},
         {Kind::WebFolderContents, ""}},
        {"no state file: reset", {}, {id, none, none, none, 0}, {Kind::WebFolderContents, ""}},
        {"attempts 0, no pending",
         {id, "1.1.0.3", none, none, 0},
         {id, "1.1.0.3", none, none, 1},
         {}},
        {"promotion",
         {id, "1.1.0.3", "1.1.0.2", "1.1.0.4", 0},
         {id, "1.1.0.4", "1.1.0.3", none, 1},
         {}},
        {"promotion from the embedded files",
         {id, none, none, "1.1.0.4", 0},
         {id, "1.1.0.4", none, none, 1},
         {}},
        {"unusable pending dropped and removed",
         {id, "1.1.0.3", none, "1.1.0.9", 0},
         {id, "1.1.0.3", none, none, 1},
         {Kind::BundleFolder, "1.1.0.9"}},
        {"rollback after an unconfirmed start",
         {id, "1.1.0.4", "1.1.0.3", "1.1.0.5", 1},
         {id, "1.1.0.3", none, none, 2},
         {Kind::BundleFolder, "1.1.0.5"}},
        {"rollback after the watchdog",
         {id, "1.1.0.4", "1.1.0.3", none, 2},
         {id, "1.1.0.3", none, none, 3},
         {}},
        {"rollback with nothing before: embedded files",
         {id, "1.1.0.3", none, none, 2},
         {id, none, none, none, 3},
         {}},
        {"attempts at the maximum stay there",
         {id, "1.1.0.4", "1.1.0.3", none, kMaxAttempts},
         {id, "1.1.0.3", none, none, kMaxAttempts},
         {}},
        {"current folder gone", {id, "1.1.0.8", none, none, 0}, {id, none, none, none, 1}, {}},
        {"rollback to an unusable prev",
         {id, "1.1.0.4", "1.1.0.8", none, 1},
         {id, none, none, none, 2},
         {}},
    };
    for (const auto& c : cases) {
        BootPlan plan = plan_boot(c.found, id, usable);
        EXPECT_EQ(plan.state, c.expected) << c.name;
        EXPECT_EQ(plan.removal, c.removal) << c.name;
    }
}

class Boot : public ::testing::Test {
  protected:
    void SetUp() override { bundles_ = std::make_shared<WebBundles>(fake_.host()); }
    void store(const WebState& state) {
        ASSERT_TRUE(web_state_save(fake_.host().app_data_folder, state));
    }
    WebState stored() { return web_state_load(fake_.host().app_data_folder); }

    FakeHost fake_;
    std::shared_ptr<WebBundles> bundles_;
};

TEST_F(Boot, FirstStartResetsAndClearsTheWebFolder) {
    fake_.make_bundle("1.1.0.3");
    write_file(fake_.web() / ".staging-1.1.0.4/x", "x");
    write_file(fake_.web() / "stray.txt", "x");
    EXPECT_EQ(select_boot_web_bundle(*bundles_), none);
    EXPECT_EQ(stored(), (WebState{kIdentity, none, none, none, 0}));
    std::vector<std::string> left;
    for (auto& entry : fs::directory_iterator(fake_.web())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<std::string>{"web-state.json"});

    spawn_web_bundle_boot_confirm(bundles_);
    EXPECT_EQ(fake_.spawned, 1);  // the removal only: no watchdog for the embedded files
    EXPECT_TRUE(fake_.sleeps.empty());
}

TEST_F(Boot, PromotionBootsThePendingBundle) {
    fake_.make_bundle("1.1.0.3");
    fake_.make_bundle("1.1.0.4");
    store({kIdentity, "1.1.0.3", none, "1.1.0.4", 0});
    EXPECT_EQ(select_boot_web_bundle(*bundles_), "1.1.0.4");
    EXPECT_EQ(bundles_->booted_version(), "1.1.0.4");
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.4", "1.1.0.3", none, 1}));
    EXPECT_TRUE(fs::exists(fake_.web() / "1.1.0.3"));
}

TEST_F(Boot, RollbackRemovesThePendingFolderAndKeepsTheFailedOne) {
    for (auto v : {"1.1.0.3", "1.1.0.4", "1.1.0.5"}) fake_.make_bundle(v);
    store({kIdentity, "1.1.0.4", "1.1.0.3", "1.1.0.5", 1});
    EXPECT_EQ(select_boot_web_bundle(*bundles_), "1.1.0.3");
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.3", none, none, 2}));
    EXPECT_FALSE(fs::exists(fake_.web() / "1.1.0.5"));
    EXPECT_TRUE(fs::exists(fake_.web() / "1.1.0.4"));
}

TEST_F(Boot, PendingWithoutEntryPageIsDroppedAndRemoved) {
    fake_.make_bundle("1.1.0.3");
    fake_.make_bundle("1.1.0.4");
    fs::remove(fake_.web() / "1.1.0.4/index.html");
    store({kIdentity, "1.1.0.3", none, "1.1.0.4", 0});
    EXPECT_EQ(select_boot_web_bundle(*bundles_), "1.1.0.3");
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.3", none, none, 1}));
    EXPECT_FALSE(fs::exists(fake_.web() / "1.1.0.4"));
}

TEST_F(Boot, BadPendingNameRemovesNothing) {
    fake_.make_bundle("1.1.0.3");
    store({kIdentity, "1.1.0.3", none, "../1.1.0.3", 0});
    EXPECT_EQ(select_boot_web_bundle(*bundles_), "1.1.0.3");
    EXPECT_EQ(fake_.spawned, 0);
    EXPECT_TRUE(fs::exists(fake_.web() / "1.1.0.3/index.html"));
}

TEST_F(Boot, CurrentFolderDeletedByHand) {
    store({kIdentity, "1.1.0.3", none, none, 0});
    EXPECT_EQ(select_boot_web_bundle(*bundles_), none);
    EXPECT_EQ(stored().current, none);
}

TEST_F(Boot, MissingDataFolderBootsTheEmbeddedFiles) {
    fake_.data_available = false;
    EXPECT_EQ(select_boot_web_bundle(*bundles_), none);
    EXPECT_EQ(fake_.spawned, 0);
}

TEST_F(Boot, BootedVersionIsSetOnce) {
    fake_.make_bundle("1.1.0.3");
    store({kIdentity, "1.1.0.3", none, none, 0});
    EXPECT_EQ(select_boot_web_bundle(*bundles_), "1.1.0.3");
    store({kIdentity, none, none, none, 0});
    EXPECT_EQ(select_boot_web_bundle(*bundles_), none);
    EXPECT_EQ(bundles_->booted_version(), "1.1.0.3");
}

TEST_F(Boot, WatchdogRollsBackAndRestartsWithoutReady) {
    fake_.make_bundle("1.1.0.3");
    fake_.make_bundle("1.1.0.4");
    store({kIdentity, "1.1.0.3", none, "1.1.0.4", 0});
    ASSERT_EQ(select_boot_web_bundle(*bundles_), "1.1.0.4");
    spawn_web_bundle_boot_confirm(bundles_);
    EXPECT_EQ(fake_.sleeps, std::vector<std::chrono::milliseconds>{std::chrono::seconds(20)});
    EXPECT_EQ(fake_.warnings,
              std::vector<std::string>{"前端热更包 1.1.0.4 首屏 20 秒未就绪，回滚并重启"});
    EXPECT_EQ(fake_.restarts, 1);
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.4", "1.1.0.3", none, 2}));

    // The next start rolls back.
    auto next = std::make_shared<WebBundles>(fake_.host());
    EXPECT_EQ(select_boot_web_bundle(*next), "1.1.0.3");
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.3", none, none, 3}));
}

TEST_F(Boot, ReadyWithinTheDelayStopsTheWatchdog) {
    fake_.make_bundle("1.1.0.3");
    fake_.make_bundle("1.1.0.4");
    store({kIdentity, "1.1.0.3", none, "1.1.0.4", 0});
    ASSERT_EQ(select_boot_web_bundle(*bundles_), "1.1.0.4");
    fake_.during_sleep = [&] { ASSERT_TRUE(confirm_web_bundle(*bundles_)); };
    spawn_web_bundle_boot_confirm(bundles_);
    EXPECT_EQ(fake_.restarts, 0);
    EXPECT_TRUE(fake_.warnings.empty());
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.4", none, none, 0}));
    EXPECT_FALSE(fs::exists(fake_.web() / "1.1.0.3"));
}

TEST_F(Boot, ConfirmTwiceAndPrevEqualToCurrent) {
    fake_.make_bundle("1.1.0.3");
    store({kIdentity, "1.1.0.3", "1.1.0.3", none, 1});
    ASSERT_TRUE(confirm_web_bundle(*bundles_));
    EXPECT_TRUE(bundles_->ready());
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.3", none, none, 0}));
    EXPECT_TRUE(fs::exists(fake_.web() / "1.1.0.3"));
    ASSERT_TRUE(confirm_web_bundle(*bundles_));
    EXPECT_EQ(stored(), (WebState{kIdentity, "1.1.0.3", none, none, 0}));
}

TEST_F(Boot, ConfirmReportsTheSaveFailureButStillActs) {
    fake_.make_bundle("1.1.0.3");
    fake_.make_bundle("1.1.0.4");
    store({kIdentity, "1.1.0.4", "1.1.0.3", none, 1});
    fs::create_directories(fake_.web() / "web-state.tmp");
    auto confirmed = confirm_web_bundle(*bundles_);
    ASSERT_FALSE(confirmed);
    EXPECT_EQ(confirmed.error().kind, ErrorKind::Io);
    EXPECT_TRUE(bundles_->ready());
    EXPECT_FALSE(fs::exists(fake_.web() / "1.1.0.3"));
}

}  // namespace
}  // namespace tv
