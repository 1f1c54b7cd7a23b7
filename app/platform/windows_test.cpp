#include "app/platform/windows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/testing/desk_fixture.h"
#include "app/testing/fake_client.h"
#include "app/testing/window_props.h"

namespace tv::platform {
namespace {

using testdata::eventually;
using testdata::FakeClient;

class WindowLayer : public testdata::OnDesk {};
TV_ON_BOTH_DESKS(WindowLayer);

// Position in the topmost-first list, -1 when absent.
long place(WindowHandle window) {
    auto list = top_level_windows();
    auto it = std::find(list.begin(), list.end(), window);
    return it == list.end() ? -1 : long(it - list.begin());
}

TEST_P(WindowLayer, ListsTopmostFirstAndFollowsRaises) {
    FakeClient lower({"--position", "100,100"});
    FakeClient upper({"--position", "300,100"});
    ASSERT_TRUE(lower.ready() && upper.ready());
    ASSERT_TRUE(
        eventually([&] { return place(upper.window()) >= 0 && place(lower.window()) >= 0; }));
    EXPECT_LT(place(upper.window()), place(lower.window()));
    ASSERT_EQ(lower.command("raise"), "ok");
    EXPECT_TRUE(eventually([&] { return place(lower.window()) < place(upper.window()); }));
}

TEST_P(WindowLayer, ListsUnmappedWindowsAsHidden) {
    FakeClient hidden({"--unmapped"});
    ASSERT_TRUE(hidden.ready());
    EXPECT_GE(place(hidden.window()), 0);
    EXPECT_TRUE(window_exists(hidden.window()));
    EXPECT_FALSE(window_visible(hidden.window()));
    EXPECT_FALSE(window_iconic(hidden.window()));
}

TEST_P(WindowLayer, IconifiedWindowStaysVisibleUntilRestored) {
    FakeClient client;
    ASSERT_TRUE(client.ready());
    EXPECT_TRUE(window_visible(client.window()));
    EXPECT_FALSE(window_iconic(client.window()));
    ASSERT_EQ(client.command("iconify"), "ok");
    ASSERT_TRUE(eventually([&] { return window_iconic(client.window()); }));
    EXPECT_TRUE(window_visible(client.window()));
    ASSERT_EQ(client.command("restore"), "ok");
    EXPECT_TRUE(eventually([&] { return !window_iconic(client.window()); }));
    EXPECT_TRUE(window_visible(client.window()));
}

TEST_P(WindowLayer, ReadsTitleClassOwnerAndProcess) {
    FakeClient owner;
    ASSERT_TRUE(owner.ready());
    FakeClient owned({"--title", "揭棋 对局 1", "--class", "JieqiMain", "--owner",
                      std::to_string(owner.window())});
    ASSERT_TRUE(owned.ready());
    EXPECT_EQ(window_title(owned.window()), "揭棋 对局 1");
    EXPECT_EQ(window_class(owned.window()), "JieqiMain");
    EXPECT_EQ(window_owner(owned.window()), owner.window());
    EXPECT_EQ(window_owner(owner.window()), 0);
    EXPECT_EQ(window_process(owned.window()), owned.pid());
    ASSERT_EQ(owned.command("title 新标题"), "ok");
    EXPECT_EQ(window_title(owned.window()), "新标题");

    FakeClient anonymous({"--untitled", "--no-pid"});
    ASSERT_TRUE(anonymous.ready());
    EXPECT_EQ(window_title(anonymous.window()), "");
    EXPECT_EQ(window_process(anonymous.window()), std::nullopt);
}

TEST_P(WindowLayer, ReadsStyles) {
    struct Case {
        std::vector<std::string> args;
        WindowStyles styles;
    };
    const Case cases[] = {
        {{}, {}},
        {{"--topmost"}, {.topmost = true}},
        {{"--tool"}, {.tool = true}},
        {{"--no-activate"}, {.no_activate = true}},
        {{"--dialog"}, {.dialog = true}},
    };
    for (const Case& c : cases) {
        FakeClient client(c.args);
        ASSERT_TRUE(client.ready());
        EXPECT_EQ(window_styles(client.window()), c.styles) << ::testing::PrintToString(c.args);
    }
}

TEST_P(WindowLayer, MeasuresOuterFrameAndClientRectangles) {
    FakeClient client({"--position", "200,150", "--size", "300x240"});
    ASSERT_TRUE(client.ready());
    auto client_rect = window_client_rect(client.window());
    auto outer = window_outer_rect(client.window());
    ASSERT_TRUE(client_rect && outer);
    EXPECT_EQ(client_rect->right - client_rect->left, 300);
    EXPECT_EQ(client_rect->bottom - client_rect->top, 240);
    if (managed()) {
        // The manager's frame adds at least a title bar above the client.
        EXPECT_LT(outer->top, client_rect->top);
        EXPECT_LE(outer->left, client_rect->left);
        EXPECT_GE(outer->right, client_rect->right);
        EXPECT_GE(outer->bottom, client_rect->bottom);
    } else {
        EXPECT_EQ(*outer, (Rect{200, 150, 500, 390}));
        EXPECT_EQ(*client_rect, *outer);
    }
    EXPECT_EQ(window_frame_rect(client.window()), outer);

    // A drawn shadow is left out of the frame.
    testdata::set_cardinal_property(client.window(), "_GTK_FRAME_EXTENTS",
                                    {4, 6, 8, 10});  // left, right, top, bottom
    EXPECT_EQ(window_frame_rect(client.window()),
              (Rect{outer->left + 4, outer->top + 8, outer->right - 6, outer->bottom - 10}));
}

TEST_P(WindowLayer, TranslatesBetweenRootAndWindow) {
    FakeClient client({"--position", "200,150"});
    ASSERT_TRUE(client.ready());
    auto corner = window_to_root(client.window(), {0, 0});
    ASSERT_TRUE(corner);
    EXPECT_EQ(root_to_window(client.window(), {corner->x + 7, corner->y + 9}), (Point{7, 9}));
}

TEST_P(WindowLayer, FindsTheMonitorOfARectangle) {
    auto list = monitors();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_NE(list[0].id, 0);
    EXPECT_EQ(list[0].rect, (Rect{0, 0, 1280, 800}));
    EXPECT_EQ(monitor_for({100, 100, 200, 200})->id, list[0].id);
    EXPECT_EQ(monitor_for({5000, 5000, 5100, 5100})->id, list[0].id);  // the nearest
}

TEST_P(WindowLayer, ActivatesWindows) {
    FakeClient first({"--position", "100,100"});
    FakeClient second({"--position", "400,100"});
    ASSERT_TRUE(first.ready() && second.ready());
    // The manager may still be taking on the new windows (and focusing the last one) after the
    // clients are ready: an activation before that could be undone by it.
    ASSERT_TRUE(
        eventually([&] { return place(first.window()) >= 0 && place(second.window()) >= 0; }));
    // The manager may take longer than one activation waits under load.
    ASSERT_TRUE(eventually([&] { return activate_window(first.window()); }));
    EXPECT_EQ(foreground_window(), first.window());
    ASSERT_TRUE(eventually([&] { return activate_window(second.window()); }));
    EXPECT_EQ(foreground_window(), second.window());
    EXPECT_LT(place(second.window()), place(first.window()));
}

TEST_P(WindowLayer, FindsNestedChildrenUnderAPoint) {
    FakeClient client({"--edit", "10,10,80,30", "--chrome", "100,100,200,200"});
    ASSERT_TRUE(client.ready());
    auto children = child_windows(client.window());
    ASSERT_EQ(children.size(), 2u);
    WindowHandle chrome = child_at_point(client.window(), {150, 150});
    EXPECT_EQ(window_class(chrome), "Chrome_RenderWidgetHostHWND");
    EXPECT_EQ(children.front(), chrome);  // made last, so topmost
    EXPECT_EQ(window_class(child_at_point(client.window(), {20, 20})), "Edit");
    EXPECT_EQ(child_at_point(client.window(), {5, 5}), 0);
    // The inner one fills the outer's lower right quarter.
    EXPECT_EQ(window_class(child_at_point(chrome, {150, 150})), "Chrome_WidgetWin_1");
    EXPECT_EQ(child_at_point(chrome, {50, 50}), 0);
    auto inner = child_at_point(chrome, {150, 150});
    EXPECT_EQ(window_outer_rect(inner), (Rect{window_client_rect(client.window())->left + 200,
                                              window_client_rect(client.window())->top + 200,
                                              window_client_rect(client.window())->left + 300,
                                              window_client_rect(client.window())->top + 300}));
}

TEST_P(WindowLayer, AGoneWindowGivesEmptyValues) {
    WindowHandle gone = 0;
    {
        FakeClient client;
        ASSERT_TRUE(client.ready());
        gone = client.window();
    }
    ASSERT_TRUE(eventually([&] { return !window_exists(gone); }));
    for (WindowHandle window : {gone, WindowHandle(0), WindowHandle(-5), WindowHandle(1) << 40}) {
        EXPECT_FALSE(window_exists(window));
        EXPECT_FALSE(window_visible(window));
        EXPECT_FALSE(window_iconic(window));
        EXPECT_EQ(window_title(window), std::nullopt);
        EXPECT_EQ(window_class(window), std::nullopt);
        EXPECT_EQ(window_owner(window), 0);
        EXPECT_EQ(window_process(window), std::nullopt);
        EXPECT_EQ(window_styles(window), std::nullopt);
        EXPECT_EQ(window_outer_rect(window), std::nullopt);
        EXPECT_EQ(window_frame_rect(window), std::nullopt);
        EXPECT_EQ(window_client_rect(window), std::nullopt);
        EXPECT_EQ(root_to_window(window, {1, 1}), std::nullopt);
        EXPECT_FALSE(activate_window(window));
        EXPECT_TRUE(child_windows(window).empty());
        EXPECT_EQ(child_at_point(window, {1, 1}), 0);
    }
}

}  // namespace
}  // namespace tv::platform
