#include "app/shell/window_pos.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/shell/log.h"
#include "app/shell/window_pos_fake.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using Calls = std::vector<std::string>;

constexpr LogicalSize kJieqi{916, 668};
constexpr auto kDelay = 150ms;

class WindowPosTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("window-pos-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::filesystem::path file() const { return dir_ / "window-pos.json"; }
    void write_file(const std::string& text) const { std::ofstream(file()) << text; }
    std::string read_file() const {
        std::ifstream in(file());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path dir_;
    WindowPosStore store_{kDelay};
    FakeShellWindow window_;
};

TEST_F(WindowPosTest, RestoreSizesPlacesAndShowsTheWindow) {
    struct Case {
        const char* name;
        std::string file;
        double scale;
        std::set<std::string> failing;
        Calls calls;
    };
    const Case cases[] = {
        {"no file", "", 1, {}, {"set_logical_size 916 668", "show"}},
        {"broken file", "{\"x\":", 1, {}, {"set_logical_size 916 668", "show"}},
        {"float size clamped",
         R"({"floatMode":true,"floatW":900,"floatH":80})",
         1.5,
         {},
         {"set_inner_size 750 96", "set_resizable true", "set_min_logical_size 280 64", "show"}},
        {"floating without a float height",
         R"({"floatMode":true,"floatW":400})",
         1,
         {},
         {"set_logical_size 400 536", "set_resizable true", "set_min_logical_size 280 64", "show"}},
        {"floatMode as text",
         R"({"floatMode":"true","floatW":400,"floatH":500})",
         1,
         {},
         {"set_logical_size 916 668", "show"}},
        {"visible position",
         R"({"x":100,"y":-20})",
         1,
         {},
         {"set_logical_size 916 668", "set_outer_position 100 -20", "show"}},
        {"monitor gone",
         R"({"x":5000,"y":5000})",
         1,
         {},
         {"set_logical_size 916 668", "set_outer_position 5000 5000", "set_outer_position 502 206",
          "show"}},
        {"taller than the monitor",
         R"({"x":5000,"y":5000})",
         2,
         {},
         {"set_logical_size 916 668", "set_outer_position 5000 5000", "set_outer_position 44 0",
          "show"}},
        {"monitor list unreadable",
         R"({"x":100,"y":100})",
         1,
         {"monitors"},
         {"set_logical_size 916 668", "set_outer_position 100 100", "set_outer_position 502 206",
          "show"}},
        {"move refused",
         R"({"x":5000,"y":5000})",
         1,
         {"set_outer_position"},
         {"set_logical_size 916 668", "set_outer_position 5000 5000", "show"}},
        {"scale unreadable",
         R"({"floatMode":true,"floatW":900,"floatH":80})",
         1,
         {"scale_factor"},
         {"set_inner_size 500 80", "set_resizable true", "set_min_logical_size 280 64", "show"}},
        {"failures ignored",
         "",
         1,
         {"set_logical_size", "show"},
         {"set_logical_size 916 668", "show"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file());
        if (!c.file.empty()) write_file(c.file);
        WindowPosStore store(kDelay);
        FakeShellWindow window;
        window.scale = c.scale;
        window.failing = c.failing;
        restore_window_pos(store, window, dir_, kJieqi);
        EXPECT_EQ(window.calls, c.calls) << c.name;
    }
}

TEST_F(WindowPosTest, OffScreenWithoutAPrimaryMonitorStaysWhereItIs) {
    write_file(R"({"x":5000,"y":5000})");
    window_.primary.reset();
    restore_window_pos(store_, window_, dir_, kJieqi);
    EXPECT_EQ(window_.calls,
              (Calls{"set_logical_size 916 668", "set_outer_position 5000 5000", "show"}));
}

TEST_F(WindowPosTest, FiveQuickMovesGiveOneWriteAfterTheLast) {
    restore_window_pos(store_, window_, dir_, kJieqi);
    for (int i = 1; i <= 5; ++i) {
        on_main_window_event(store_, window_, {WindowEvent::Kind::Moved, {}, {10 * i, i}});
        std::this_thread::sleep_for(20ms);
    }
    std::this_thread::sleep_for(kDelay / 2);
    EXPECT_FALSE(std::filesystem::exists(file())) << "written before the quiet period ended";
    std::this_thread::sleep_for(kDelay);
    EXPECT_EQ(read_file(), R"({"x":50,"y":5})");
    std::filesystem::remove(file());
    std::this_thread::sleep_for(kDelay * 2);
    EXPECT_FALSE(std::filesystem::exists(file())) << "an earlier move wrote as well";
}

TEST_F(WindowPosTest, CloseWritesTheFinalPositionAtOnce) {
    write_file(R"({"keep":{"me":[1]},"x":1,"y":2})");
    restore_window_pos(store_, window_, dir_, kJieqi);
    on_main_window_event(store_, window_, {WindowEvent::Kind::Moved, {}, {300, 200}});
    window_.position = {310, 210};
    on_main_window_event(store_, window_, {WindowEvent::Kind::CloseRequested, {}, {}});
    EXPECT_EQ(read_file(), R"({"keep":{"me":[1]},"x":310,"y":210})");
}

TEST_F(WindowPosTest, CloseWithoutAPositionWritesNothing) {
    restore_window_pos(store_, window_, dir_, kJieqi);
    window_.failing = {"outer_position"};
    on_main_window_event(store_, window_, {WindowEvent::Kind::Destroyed, {}, {}});
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(WindowPosTest, OnlyFloatModeResizesAreRecorded) {
    struct Case {
        const char* file;
        PhysicalSize size;
        const char* written;  // after a close at (0, 0)
    };
    const Case cases[] = {
        {R"({"floatMode":true})",
         {400, 540},
         R"({"floatH":540,"floatMode":true,"floatW":400,"x":0,"y":0})"},
        {R"({"floatMode":true})", {0, 540}, R"({"floatMode":true,"x":0,"y":0})"},
        {R"({"floatMode":false})", {400, 540}, R"({"floatMode":false,"x":0,"y":0})"},
        {"", {400, 540}, R"({"x":0,"y":0})"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(file());
        if (*c.file) write_file(c.file);
        WindowPosStore store(kDelay);
        FakeShellWindow window;
        restore_window_pos(store, window, dir_, kJieqi);
        on_main_window_event(store, window, {WindowEvent::Kind::Resized, c.size, {}});
        on_main_window_event(store, window, {WindowEvent::Kind::CloseRequested, {}, {}});
        EXPECT_EQ(read_file(), c.written) << c.file;
    }
}

TEST_F(WindowPosTest, WithoutADataFolderNothingIsRecordedOrWritten) {
    restore_window_pos(store_, window_, std::nullopt, kJieqi);
    EXPECT_EQ(window_.calls, (Calls{"set_logical_size 916 668", "show"}));
    EXPECT_FALSE(store_.has_state_file());
    on_main_window_event(store_, window_, {WindowEvent::Kind::Moved, {}, {1, 1}});
    on_main_window_event(store_, window_, {WindowEvent::Kind::CloseRequested, {}, {}});
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST_F(WindowPosTest, AFailedWriteIsRetriedByTheNextSave) {
    std::filesystem::path missing = dir_ / "gone";
    restore_window_pos(store_, window_, missing, kJieqi);
    store_.record_position({7, 8});
    store_.save_window_pos();
    EXPECT_FALSE(std::filesystem::exists(missing));
    std::filesystem::create_directories(missing);
    store_.save_window_pos();
    std::ifstream in(missing / "window-pos.json");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, R"({"x":7,"y":8})");
}

TEST_F(WindowPosTest, AReaderNeverSeesAHalfWrittenFile) {
    restore_window_pos(store_, window_, dir_, kJieqi);
    store_.update_document([](json& doc) { doc = {{"padding", std::string(64 * 1024, 'p')}}; });
    store_.save_window_pos();
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            store_.record_position({i, i});
            store_.save_window_pos();
        }
        done = true;
    });
    int reads = 0;
    while (!done) {
        EXPECT_TRUE(parse_window_pos(read_file()).is_object());
        ++reads;
    }
    writer.join();
    EXPECT_GT(reads, 0);
    EXPECT_EQ(parse_window_pos(read_file())["x"], 199);
}

TEST_F(WindowPosTest, FailuresAreLoggedAsWarningsWithTheirTexts) {
    struct Case {
        const char* name;
        std::function<void(WindowPosStore&, FakeShellWindow&)> fail;
        std::string line;
    };
    const Case cases[] = {
        {"move refused",
         [&](WindowPosStore& store, FakeShellWindow& window) {
             write_file(R"({"x":5000,"y":5000})");
             window.failing = {"set_outer_position"};
             restore_window_pos(store, window, dir_, kJieqi);
         },
         " WARN app/shell/window_pos: 恢复窗口位置失败: window gone\n"},
        {"write failed",
         [&](WindowPosStore& store, FakeShellWindow& window) {
             restore_window_pos(store, window, dir_ / "gone", kJieqi);
             store.save_window_pos();
         },
         " WARN app/shell/window_pos: 窗口状态持久化失败: " + os_error_text(ENOENT) + "\n"},
    };
    for (const Case& c : cases) {
        std::ostringstream console;
        auto log = AppLog::open(dir_ / "logs", std::chrono::system_clock::now, &console);
        ASSERT_TRUE(log.ok());
        install_app_log(std::move(log).value());
        WindowPosStore store(kDelay);
        FakeShellWindow window;
        c.fail(store, window);
        install_app_log(nullptr);
        EXPECT_NE(console.str().find(c.line), std::string::npos) << c.name << ": " << console.str();
    }
}

}  // namespace
}  // namespace tv
