// GoogleTest comes before the X headers, whose macros (None, Bool) it would otherwise trip on.
#include <gtest/gtest.h>

#include "app/desktop/float_frame.h"

#include "app/desktop/testdata/gtk_pump.h"
#include "app/testing/private_display.h"

namespace tv {
namespace {

using testdata::Geometry;
using testdata::pump_for;
using testdata::pump_until;
using testdata::xtest_drag;

class FloatFrameTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ready_ = testdata::start_private_display() && gtk_init_check(nullptr, nullptr);
    }

    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no X server with a window manager";
        open_window();
    }

    void TearDown() override { close_window(); }

    // A fresh 400 x 542 window at (100, 100) with its borders and a content that counts presses.
    void open_window() {
        content_presses_ = 0;
        window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
        gtk_window_set_decorated(window_, FALSE);
        gtk_window_set_default_size(window_, 400, 542);
        content_ = gtk_event_box_new();
        g_signal_connect(content_, "button-press-event",
                         G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer presses) -> gboolean {
                             ++*static_cast<int*>(presses);
                             return TRUE;
                         }),
                         &content_presses_);
        gtk_container_add(GTK_CONTAINER(window_), content_);
        install_float_frame_subclass(window_, state_);
        gtk_widget_show_all(GTK_WIDGET(window_));
        ASSERT_TRUE(pump_until([&] { return gtk_widget_get_mapped(GTK_WIDGET(window_)); }));
        gtk_window_move(window_, 100, 100);
        ASSERT_TRUE(pump_until([&] { return geometry().x == 100 && geometry().y == 100; }))
            << geometry();
        pump_for(std::chrono::milliseconds(100));
    }

    void close_window() {
        if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
        window_ = nullptr;
        pump_for(std::chrono::milliseconds(50));
    }

    void set_mode(bool float_mode, bool board_visible, double chrome) {
        state_.float_mode = float_mode;
        state_.aspect_lock = float_mode && board_visible;
        state_.chrome_height = chrome;
        state_.on_change();
        pump_for(std::chrono::milliseconds(50));
    }

    Geometry geometry() const { return testdata::geometry_of(window_); }

    // A drag whose release waits for the window to reach `expected`, as a user's hand would.
    void drag(int x, int y, int dx, int dy, const Geometry& expected) {
        xtest_drag(x, y, dx, dy, [&] { return geometry() == expected; });
    }

    static inline bool ready_ = false;
    FloatFrameState state_;
    GtkWindow* window_ = nullptr;
    GtkWidget* content_ = nullptr;
    int content_presses_ = 0;
};

// In float mode with the board shown an edge drag keeps the board's shape; with the board hidden
// the window resizes freely. Each drag starts from a fresh window at (100, 100), 400 x 542.
TEST_F(FloatFrameTest, FloatModeEdgeDrags) {
    struct Case {
        const char* name;
        bool board_visible;
        double chrome;
        int x, y, dx, dy;  // the press inside the window, then the move
        Geometry expected;
    } cases[] = {
        // The client height becomes 642: width (642 - 102) / 1.1 = 490, height 490 x 1.1 + 102.
        {"bottom edge", true, 102, 200, 540, 0, 100, {100, 100, 490, 641}},
        {"right edge: the height follows", true, 102, 398, 300, -100, 0, {100, 100, 300, 432}},
        // Client height 442: width 309, height 441; the bottom stays.
        {"top edge: the bottom stays", true, 102, 200, 1, 0, 100, {100, 201, 309, 441}},
        {"board hidden: free", false, 0, 200, 540, 0, -100, {100, 100, 400, 442}},
    };
    bool first = true;
    for (const Case& c : cases) {
        if (!first) {
            close_window();
            open_window();
        }
        first = false;
        set_mode(true, c.board_visible, c.chrome);
        drag(100 + c.x, 100 + c.y, c.dx, c.dy, c.expected);
        EXPECT_EQ(geometry(), c.expected) << c.name;
        EXPECT_EQ(content_presses_, 0) << c.name;
    }
}

TEST_F(FloatFrameTest, OutsideFloatModeTopAndBottomBordersReachTheContent) {
    set_mode(false, true, 0);
    xtest_drag(100 + 200, 100 + 540, 0, 100);
    xtest_drag(100 + 200, 100 + 1, 0, -50);
    EXPECT_EQ(geometry(), (Geometry{100, 100, 400, 542}));
    EXPECT_EQ(content_presses_, 2);

    const Geometry widened{50, 100, 450, 542};
    drag(100 + 1, 100 + 300, -50, 0, widened);  // the left border still resizes
    EXPECT_EQ(geometry(), widened);
    EXPECT_EQ(content_presses_, 2);
}

// The normal layout holds its height fixed through its limits, so a corner drag only widens it.
TEST_F(FloatFrameTest, OutsideFloatModeACornerDragChangesOnlyTheWidth) {
    set_mode(false, true, 0);
    testdata::set_size_limits(window_, 100, 542, 1000, 542);
    pump_for(std::chrono::milliseconds(100));
    const Geometry widened{100, 100, 450, 542};
    drag(100 + 399, 100 + 541, 50, 50, widened);
    EXPECT_EQ(geometry(), widened);
    const Geometry narrowed{130, 100, 420, 542};
    drag(100 + 1, 100 + 1, 30, 30, narrowed);  // the top-left corner keeps the right edge
    EXPECT_EQ(geometry(), narrowed);
    EXPECT_EQ(content_presses_, 0);
}

TEST_F(FloatFrameTest, SizeLimitsKeepTheOppositeEdgeInPlace) {
    set_mode(false, true, 0);
    GdkGeometry limits{};
    limits.min_width = 380;
    limits.min_height = 100;
    gtk_window_set_geometry_hints(window_, nullptr, &limits, GDK_HINT_MIN_SIZE);
    pump_for(std::chrono::milliseconds(100));
    const Geometry limited{120, 100, 380, 542};
    drag(100 + 1, 100 + 300, 100, 0, limited);  // asks for 300 wide; the limit gives 380
    EXPECT_EQ(geometry(), limited);
}

TEST_F(FloatFrameTest, AWindowThatIsNotResizableHasNoBorders) {
    set_mode(true, false, 0);
    gtk_window_set_resizable(window_, FALSE);
    pump_for(std::chrono::milliseconds(100));
    Geometry before = geometry();
    xtest_drag(100 + 200, 100 + 540, 0, 50);
    EXPECT_EQ(geometry(), before);
    EXPECT_EQ(content_presses_, 1);
}

}  // namespace
}  // namespace tv
