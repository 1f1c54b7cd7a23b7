#include "app/detect/detect_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

#include "app/detect/remote_detect.h"
#include "app/net/testing/test_certificates.h"
#include "app/net/testing/test_server.h"
#include "app/shell/log_capture_testing.h"
#include "app/shell/temp_folder_testing.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using testdata::TestRequest;
using testdata::TestResponse;
using testdata::TestServer;
using Json = nlohmann::json;

const std::string kKey(64, '7');

class DetectCommands : public ::testing::Test {
  protected:
    DetectCommands()
        : server_([this](const TestRequest&) {
              int now = ++running_;
              most_ = std::max(most_.load(), now);
              std::this_thread::sleep_for(delay_);
              --running_;
              return TestResponse::json(R"({"code":0,"data":{"seen":true}})");
          }) {}

    // vision.json with the given text (none when empty), then the state and the commands.
    void start(const std::string& vision) {
        std::filesystem::path storage = folder_.path() / "storage";
        std::filesystem::create_directories(storage);
        if (!vision.empty()) std::ofstream(storage / "vision.json") << vision;
        state_ = new_app_state(folder_.path(), &runtime_);
        ASSERT_TRUE(build_detect_state(*state_, storage));
        router_.manage(state_);
        register_detect_commands(router_);
    }
    std::string base() const {
        return "https://127.0.0.1:" + std::to_string(server_.port()) + "/vision";
    }
    // The user's settings naming the test server and trusting its authority.
    std::string settings_text() const {
        return Json{
            {"baseUrl", base()}, {"key", kKey}, {"caFile", testdata::test_certificates().ca_file}}
            .dump();
    }
    std::future<Reply> call(std::string_view name, Json args) {
        auto replied = std::make_shared<std::promise<Reply>>();
        router_.invoke(name, std::move(args), [replied](Reply r) { replied->set_value(r); });
        return replied->get_future();
    }

    TempFolder folder_;
    std::chrono::milliseconds delay_{0};
    std::atomic<int> running_{0};
    std::atomic<int> most_{0};
    TestServer server_;
    Runtime runtime_{1, 8};
    Router router_{runtime_};
    std::shared_ptr<AppState> state_;
};

TEST_F(DetectCommands, ImagesAndFilesReachTheService) {
    start(settings_text());
    std::filesystem::path image = folder_.path() / "board.jpg";
    std::ofstream(image) << "jpeg";
    for (auto [name, args] : std::vector<std::pair<std::string, Json>>{
             {"detect_detect_board", {{"image", {1, 2, 255}}, {"options", nullptr}}},
             {"detect_detect_board_file",
              {{"path", image.string()}, {"options", {{"mode", "jieqi"}}}}},
         }) {
        Reply reply = call(name, args).get();
        EXPECT_TRUE(reply.ok) << reply.json;
        EXPECT_EQ(reply.json, R"({"seen":true})");
    }
    ASSERT_EQ(server_.requests().size(), 2u);
    EXPECT_NE(server_.requests()[1].body.find("name=\"mode\""), std::string::npos);

    struct Refused {
        std::string name;
        Json args;
    } refused[] = {
        {"detect_detect_board", {{"image", {256}}}},
        {"detect_detect_board", {{"image", {-1}}}},
        {"detect_detect_board", {{"image", {1.5}}}},
        {"detect_detect_board_file", {{"path", (folder_.path() / "missing.jpg").string()}}},
    };
    for (const auto& r : refused) {
        Reply reply = call(r.name, r.args).get();
        EXPECT_FALSE(reply.ok) << r.args;
    }
    EXPECT_EQ(
        call("detect_detect_board_file", {{"path", (folder_.path() / "missing.jpg").string()}})
            .get()
            .json,
        "\"No such file or directory (os error 2)\"");
    EXPECT_EQ(server_.requests().size(), 2u);
}

TEST_F(DetectCommands, OneRequestAtATimeAndWaitersHoldNoWorker) {
    start(settings_text());
    delay_ = 300ms;
    router_.add({"test_ping", {}, kInjectNone, Runs::Task},
                [](const CommandContext&, Args, Done done) { done(Json("pong")); });
    auto first = call("detect_detect_board", {{"image", {1}}});
    auto second = call("detect_detect_board", {{"image", {2}}});
    auto third = call("detect_set_server", {{"mode", "prod"}});
    // The one worker answers while three detection calls wait on the lock or the service.
    EXPECT_EQ(call("test_ping", Json::object()).wait_for(250ms), std::future_status::ready);
    EXPECT_TRUE(first.get().ok);
    EXPECT_TRUE(second.get().ok);
    EXPECT_EQ(third.get().json, "null");
    EXPECT_EQ(most_.load(), 1);
}

TEST_F(DetectCommands, SettingsThatAreMissingOrMalformed) {
    struct Case {
        std::string vision;
        std::string warning;
    } cases[] = {
        {"", ""},
        {"{not json", "vision.json: "},
        {R"({"baseUrl": ")" + base() + R"(", "key": "short"})", "malformed key"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vision);
        LogCapture log;
        Router router(runtime_);
        std::filesystem::path storage = folder_.path() / "storage";
        std::filesystem::create_directories(storage);
        std::filesystem::remove(storage / "vision.json");
        if (!c.vision.empty()) std::ofstream(storage / "vision.json") << c.vision;
        auto state = new_app_state(folder_.path(), &runtime_);
        ASSERT_TRUE(build_detect_state(*state, storage));
        if (!c.warning.empty()) {
            EXPECT_TRUE(log.has("WARN")) << log.text();
        }
        EXPECT_TRUE(log.has(c.warning)) << log.text();
        EXPECT_FALSE(log.has(kKey));
        router.manage(state);
        register_detect_commands(router);
        std::promise<Reply> replied;
        router.invoke("detect_detect_board", Json{{"image", {1}}},
                      [&](Reply r) { replied.set_value(r); });
        EXPECT_EQ(replied.get_future().get().json, "\"识别服务未配置\"");
    }
    EXPECT_EQ(server_.connections(), 0);
}

TEST_F(DetectCommands, SetServerKeepsTheAddressWhateverTheMode) {
    start(settings_text());
    LogCapture log;
    for (std::string mode : {"prod", "test", ""}) {
        Reply reply = call("detect_set_server", {{"mode", mode}}).get();
        EXPECT_EQ(reply.json, "null");
        EXPECT_EQ(state_->detect.state->vision_base, base());
        EXPECT_TRUE(log.has("切换识别服务环境: " + mode + " -> " + base())) << log.text();
    }
    EXPECT_FALSE(log.has(kKey));
}

}  // namespace
}  // namespace tv
