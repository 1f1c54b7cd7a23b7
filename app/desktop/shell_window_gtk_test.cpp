// GoogleTest comes before the X headers, whose macros (None, Bool) it would otherwise trip on.
#include <gtest/gtest.h>

#include "app/desktop/shell_window_gtk.h"

#include <fstream>
#include <future>
#include <sstream>

#include "app/desktop/float_frame.h"
#include "app/desktop/testdata/gtk_pump.h"
#include "app/desktop/window_service.h"
#include "app/shell/main_window_state.h"
#include "app/testing/private_display.h"

namespace tv {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testdata::Geometry;
using testdata::geometry_of;
using testdata::pump_for;
using testdata::pump_until;

constexpr LogicalSize kJieqi{916, 668};

class ShellWindowGtkTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ready_ = testdata::start_private_display() && gtk_init_check(nullptr, nullptr);
    }

    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no X server with a window manager";
        dir_ = std::filesystem::temp_directory_path() /
               ("shell-window-gtk-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        for (GtkWindow* window : windows_) gtk_widget_destroy(GTK_WIDGET(window));
        pump_for(50ms);
        std::filesystem::remove_all(dir_);
    }

    // A hidden undecorated window with the Jieqi preset's size and limits, as the set-up step
    // builds the main window; a float-mode start must lift them.
    GtkWindow* new_window() {
        auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_decorated(window, FALSE);
        testdata::set_size_limits(window, 500, 668, 1000, 668);
        gtk_window_set_default_size(window, 916, 668);
        gtk_container_add(GTK_CONTAINER(window), gtk_event_box_new());
        gtk_widget_show_all(gtk_bin_get_child(GTK_BIN(window)));
        windows_.push_back(window);
        return window;
    }

    // Restores a window from the file with a store of its own, as at the next start.
    GtkWindow* start_again(WindowPosStore& store, std::shared_ptr<GtkShellWindow>& shell) {
        GtkWindow* window = new_window();
        shell = std::make_shared<GtkShellWindow>(window, nullptr);
        restore_window_pos(store, *shell, dir_, kJieqi);
        EXPECT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window)); }));
        pump_for(200ms);
        return window;
    }

    json file() const {
        std::ifstream in(dir_ / "window-pos.json");
        std::stringstream text;
        text << in.rdbuf();
        return json::parse(text.str(), nullptr, false);
    }
    void write_file(const std::string& text) const {
        std::ofstream(dir_ / "window-pos.json") << text;
    }

    static inline bool ready_ = false;
    std::filesystem::path dir_;
    std::vector<GtkWindow*> windows_;
};

TEST_F(ShellWindowGtkTest, AMoveAndAFloatResizeComeBackAtTheNextStart) {
    write_file(R"({"floatMode":true,"floatW":420,"floatH":600,"x":200,"y":150,"keep":1})");
    auto main = std::make_shared<MainWindowState>();
    GtkWindow* first = new_window();
    install_float_frame_subclass(first, main->frame);
    restore_main_window(main, first, nullptr, dir_, kJieqi);
    ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(first)); }));
    // The saved float height is held to 1.1 × 420 + 130.
    ASSERT_TRUE(pump_until([&] {
        return geometry_of(first) == Geometry{200, 150, 420, 592};
    })) << geometry_of(first);

    auto shell = main->window();
    ASSERT_TRUE(shell);
    set_float_mode(main->store, main->frame, shell.get(), true, true, 102);
    gtk_window_move(first, 300, 100);
    ASSERT_TRUE(pump_until([&] { return geometry_of(first).x == 300; }));
    // Client height 642: width (642 - 102) / 1.1 = 490, height 490 × 1.1 + 102 = 641.
    const Geometry dragged{300, 100, 490, 641};
    testdata::xtest_drag(300 + 200, 100 + 590, 0, 50,
                         [&] { return geometry_of(first) == dragged; });
    ASSERT_EQ(geometry_of(first), dragged);
    pump_for(800ms);
    EXPECT_EQ(file(), json::parse(R"({"floatBoardVisible":true,"floatH":641,"floatMode":true,
                                     "floatW":490,"keep":1,"x":300,"y":100})"));

    gtk_window_move(first, 310, 110);
    pump_until([&] { return geometry_of(first).x == 310; });
    gtk_window_close(first);  // written at once, without the quiet period
    pump_for(50ms);
    windows_.clear();
    EXPECT_EQ(file()["x"], 310);
    EXPECT_FALSE(main->window());

    WindowPosStore store(50ms);
    std::shared_ptr<GtkShellWindow> again;
    GtkWindow* second = start_again(store, again);
    EXPECT_EQ(geometry_of(second), (Geometry{310, 110, 490, 641}));
    EXPECT_TRUE(gtk_window_get_resizable(second));
}

TEST_F(ShellWindowGtkTest, FloatModeRoundTripsThroughTheFile) {
    WindowPosStore store(50ms);
    FloatFrameState frame;
    std::shared_ptr<GtkShellWindow> shell;
    GtkWindow* normal = start_again(store, shell);
    EXPECT_EQ(geometry_of(normal).width, 916);

    set_float_mode(store, frame, shell.get(), true, true, 102);
    // Written after the store's quiet period, which a loaded machine stretches.
    const json floating_file = json::parse(R"({"floatBoardVisible":true,"floatMode":true,
                                               "prevH":668.0,"prevW":916.0})");
    EXPECT_TRUE(pump_until([&] { return file() == floating_file; })) << file();

    WindowPosStore floating_store(50ms);
    std::shared_ptr<GtkShellWindow> floating_shell;
    GtkWindow* floating = start_again(floating_store, floating_shell);
    EXPECT_EQ(geometry_of(floating).width, 400);  // floating with no float size yet
    EXPECT_EQ(geometry_of(floating).height, 536);
    EXPECT_EQ(window_state_json(floating_store.document())["floatMode"], true);

    set_float_mode(floating_store, frame, floating_shell.get(), false, true, 0);
    EXPECT_TRUE(pump_until([&] { return file().value("floatMode", true) == false; })) << file();
    WindowPosStore normal_store(50ms);
    GtkWindow* back = start_again(normal_store, shell);
    EXPECT_EQ(geometry_of(back).width, 916);
    EXPECT_EQ(window_state_json(normal_store.document()),
              json::parse(R"({"floatBoardVisible":true,"floatMode":false,"prevHeight":668.0,
                              "prevWidth":916.0})"));
}

TEST_F(ShellWindowGtkTest, AWindowOffEveryMonitorOpensCentred) {
    write_file(R"({"x":5000,"y":5000})");
    WindowPosStore store(50ms);
    std::shared_ptr<GtkShellWindow> shell;
    GtkWindow* window = start_again(store, shell);
    // The 1280 × 800 screen: ((1280 - 916) / 2, (800 - 668) / 2).
    EXPECT_EQ(geometry_of(window), (Geometry{182, 66, 916, 668}));
}

TEST_F(ShellWindowGtkTest, CallsFromOtherThreadsRunOnTheMainLoop) {
    WindowPosStore store(50ms);
    std::shared_ptr<GtkShellWindow> shell;
    GtkWindow* window = start_again(store, shell);
    auto size = std::async(std::launch::async, [&] {
        (void)shell->set_logical_size({600, 500});
        return shell->inner_size();
    });
    ASSERT_TRUE(pump_until([&] { return size.wait_for(0s) == std::future_status::ready; }));
    pump_for(100ms);
    EXPECT_EQ(geometry_of(window).width, 600);

    gtk_widget_destroy(GTK_WIDGET(window));
    windows_.clear();
    auto gone = std::async(std::launch::async, [&] { return shell->inner_size(); });
    ASSERT_TRUE(pump_until([&] { return gone.wait_for(0s) == std::future_status::ready; }));
    auto result = gone.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "主窗口已关闭");
}

// Each layout sizes, sets resizing and centres from a command thread, as the layout commands do;
// the centring counts the size just asked for.
TEST_F(ShellWindowGtkTest, LayoutsAreCentredAtTheSizeJustAskedFor) {
    struct Case {
        LogicalSize size;
        bool resizable;
        Geometry want;
    };
    const Case cases[] = {
        {{840, 668}, true, {220, 66, 840, 668}},
        {{480, 640}, false, {390, 66, 500, 668}},  // the preset's minimum holds it at 500 × 668
        {{840, 668}, true, {220, 66, 840, 668}},
    };
    WindowPosStore store(50ms);
    std::shared_ptr<GtkShellWindow> shell;
    GtkWindow* window = start_again(store, shell);
    for (const Case& c : cases) {
        auto done = std::async(std::launch::async, [&] {
            return shell->set_logical_size(c.size) && shell->set_resizable(c.resizable) &&
                   shell->center();
        });
        ASSERT_TRUE(pump_until([&] { return done.wait_for(0s) == std::future_status::ready; }));
        ASSERT_TRUE(done.get());
        EXPECT_TRUE(pump_until([&] { return geometry_of(window) == c.want; }))
            << c.size.width << " x " << c.size.height << ": " << geometry_of(window);
        EXPECT_EQ(gtk_window_get_resizable(window), c.resizable);
    }
}

TEST_F(ShellWindowGtkTest, AlwaysOnTopReachesTheWindowManager) {
    WindowPosStore store(50ms);
    std::shared_ptr<GtkShellWindow> shell;
    GtkWindow* window = start_again(store, shell);
    ASSERT_TRUE(shell->set_always_on_top(true));
    EXPECT_TRUE(pump_until([&] { return kept_above(window); }));
    ASSERT_TRUE(shell->set_always_on_top(false));
    EXPECT_TRUE(pump_until([&] { return !kept_above(window); }));
}

}  // namespace
}  // namespace tv
