#include "app/shell/float_mode.h"

#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "app/shell/window_pos_fake.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

TEST(FloatMode, EnteringRecordsTheNormalSizeOnlyFromTheNormalLayout) {
    WindowPosStore store(10s);
    FloatFrameState frame;
    FakeShellWindow window;
    window.scale = 1.5;
    window.inner = {1374, 1002};

    set_float_mode(store, frame, &window, true, true, 102);
    EXPECT_EQ(store.document(), json::parse(R"({"floatBoardVisible":true,"floatMode":true,
                                               "prevH":668.0,"prevW":916.0})"));
    window.inner = {600, 700};
    set_float_mode(store, frame, &window, true, false, 0);
    EXPECT_EQ(store.document()["prevW"], 916.0);
    EXPECT_EQ(store.document()["floatBoardVisible"], false);
    set_float_mode(store, frame, &window, false, true, 0);
    EXPECT_EQ(store.document(), json::parse(R"({"floatBoardVisible":true,"floatMode":false,
                                               "prevH":668.0,"prevW":916.0})"));
    set_float_mode(store, frame, &window, true, true, 0);
    EXPECT_EQ(store.document()["prevW"], 400.0);
}

TEST(FloatMode, WithoutAWindowOrItsSizeThePreviousSizeIsKept) {
    WindowPosStore store(10s);
    FloatFrameState frame;
    store.update_document([](json& doc) { doc = {{"prevW", 1}, {"prevH", 2}, {"other", "x"}}; });
    set_float_mode(store, frame, nullptr, true, true, 0);
    EXPECT_EQ(store.document(), json::parse(R"({"floatBoardVisible":true,"floatMode":true,
                                               "other":"x","prevH":2,"prevW":1})"));

    WindowPosStore fresh(10s);
    FakeShellWindow window;
    window.failing = {"inner_size"};
    set_float_mode(fresh, frame, &window, true, true, 0);
    EXPECT_EQ(fresh.document(), json::parse(R"({"floatBoardVisible":true,"floatMode":true})"));

    window.failing = {"scale_factor"};
    WindowPosStore unscaled(10s);
    set_float_mode(unscaled, frame, &window, true, true, 0);
    EXPECT_EQ(unscaled.document()["prevW"], 916.0);
}

TEST(FloatMode, TheFrameLocksTheAspectOnlyWhileTheBoardFloats) {
    struct Case {
        bool float_mode;
        bool board_visible;
        bool aspect_lock;
    };
    const Case cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        WindowPosStore store(10s);
        FloatFrameState frame;
        set_float_mode(store, frame, nullptr, c.float_mode, c.board_visible, 97.5);
        EXPECT_EQ(frame.float_mode, c.float_mode);
        EXPECT_EQ(frame.aspect_lock, c.aspect_lock);
        EXPECT_EQ(frame.chrome_height, 97.5);
        EXPECT_EQ(store.document()["floatBoardVisible"], c.board_visible);
    }
}

TEST(FloatMode, TheFrameHearsOfEachChangeAfterItsValuesAreSet) {
    WindowPosStore store(10s);
    FloatFrameState frame;
    std::vector<bool> seen;
    frame.on_change = [&] { seen.push_back(frame.float_mode); };
    set_float_mode(store, frame, nullptr, true, true, 0);
    set_float_mode(store, frame, nullptr, false, true, 0);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(FloatMode, AChangeIsWrittenAfterTheQuietPeriod) {
    auto dir =
        std::filesystem::temp_directory_path() / ("float-mode-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    WindowPosStore store(100ms);
    FloatFrameState frame;
    FakeShellWindow window;
    restore_window_pos(store, window, dir, {916, 668});
    set_float_mode(store, frame, &window, true, true, 102);
    std::this_thread::sleep_for(300ms);
    std::ifstream in(dir / "window-pos.json");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, R"({"floatBoardVisible":true,"floatMode":true,"prevH":668.0,"prevW":916.0})");
    std::filesystem::remove_all(dir);
}

TEST(FloatMode, TheInterfaceReadsTheStateWithDefaults) {
    struct Case {
        const char* doc;
        const char* state;
    };
    const Case cases[] = {
        {"null",
         R"({"floatBoardVisible":true,"floatMode":false,"prevHeight":null,"prevWidth":null})"},
        {R"({"floatMode":true,"floatBoardVisible":false,"prevW":916.0,"prevH":668})",
         R"({"floatBoardVisible":false,"floatMode":true,"prevHeight":668.0,"prevWidth":916.0})"},
        {R"({"floatMode":"true","floatBoardVisible":0,"prevW":"916","prevH":null})",
         R"({"floatBoardVisible":true,"floatMode":false,"prevHeight":null,"prevWidth":null})"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(window_state_json(json::parse(c.doc)).dump(), c.state) << c.doc;
    }
}

TEST(FloatMode, TheSavedFloatWidthIsLogicalAndClamped) {
    struct Case {
        const char* doc;
        std::optional<double> scale;
        std::optional<double> width;
    };
    const Case cases[] = {
        {R"({"floatW":900})", 1.5, 500},
        {R"({"floatW":300})", 1.5, 280},
        {R"({"floatW":450})", 1.5, 300},
        {R"({"floatW":400})", 1.0, 400},
        {R"({"floatW":400})", std::nullopt, std::nullopt},
        {R"({"floatW":-400})", 1.0, std::nullopt},
        {R"({"floatW":400.0})", 1.0, std::nullopt},
        {R"({"floatH":400})", 1.0, std::nullopt},
        {"null", 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(float_width(json::parse(c.doc), c.scale), c.width) << c.doc;
    }
}

}  // namespace
}  // namespace tv
