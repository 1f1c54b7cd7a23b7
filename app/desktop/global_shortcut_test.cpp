// GoogleTest comes before the X headers, whose macros (None, Bool) it would otherwise trip on.
#include <gtest/gtest.h>

#include "app/desktop/global_shortcut.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

#include "app/desktop/testdata/gtk_pump.h"
#include "app/testing/private_display.h"

namespace tv {
namespace {

using testdata::pump_for;
using testdata::pump_until;

// Key presses and releases as XTest gives them, in order: (keysym, down).
using Keys = std::vector<std::pair<unsigned, bool>>;

class GlobalShortcutTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ready_ = testdata::start_private_display() && gtk_init_check(nullptr, nullptr);
    }

    void SetUp() override {
        if (!ready_) GTEST_SKIP() << "no X server";
    }

    // The shortcut's states that the keys give, once the events have come in.
    std::vector<ShortcutState> fired(const Keys& keys) {
        std::vector<ShortcutState> got;
        GlobalShortcuts shortcuts([&](const Shortcut&, ShortcutState s) { got.push_back(s); });
        EXPECT_TRUE(shortcuts.register_shortcut(bridge_toggle_shortcut()));
        Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
        for (auto [keysym, down] : keys) {
            XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), down, 0);
        }
        XSync(display, False);
        // A release ends the grab that a press with Ctrl began, whatever Ctrl did meanwhile.
        std::size_t releases = 0;
        bool ctrl = false, grabbed = false;
        for (auto [keysym, down] : keys) {
            if (keysym == XK_Control_L) ctrl = down;
            if (keysym != XK_F5) continue;
            if (down) grabbed = grabbed || ctrl;
            if (!down && grabbed) ++releases, grabbed = false;
        }
        pump_until([&] {
            return std::size_t(std::count(got.begin(), got.end(), ShortcutState::Released)) >=
                   releases;
        });
        pump_for(std::chrono::milliseconds(50));
        return got;
    }

    static inline bool ready_ = false;
};

using S = ShortcutState;

TEST_F(GlobalShortcutTest, FiresOncePerPressOfTheKey) {
    struct Case {
        const char* name;
        Keys keys;
        std::vector<ShortcutState> fired;
    };
    const std::vector<Case> cases = {
        {"a press and release",
         {{XK_Control_L, true}, {XK_F5, true}, {XK_F5, false}, {XK_Control_L, false}},
         {S::Pressed, S::Released}},
        {"a held key repeating its press",
         {{XK_Control_L, true},
          {XK_F5, true},
          {XK_F5, true},
          {XK_F5, true},
          {XK_F5, false},
          {XK_Control_L, false}},
         {S::Pressed, S::Released}},
        {"Ctrl let go first, then pressed again",
         {{XK_Control_L, true},
          {XK_F5, true},
          {XK_Control_L, false},
          {XK_F5, false},
          {XK_Control_L, true},
          {XK_F5, true},
          {XK_F5, false},
          {XK_Control_L, false}},
         {S::Pressed, S::Released, S::Pressed, S::Released}},
        {"F5 alone", {{XK_F5, true}, {XK_F5, false}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(fired(c.keys), c.fired) << c.name;
}

TEST_F(GlobalShortcutTest, AKeyHeldByAnotherClientIsRefusedWithTheReason) {
    Display* other = XOpenDisplay(nullptr);
    ASSERT_TRUE(other);
    const Shortcut shortcut = bridge_toggle_shortcut();
    const KeyCode keycode = XKeysymToKeycode(other, shortcut.keysym);
    XGrabKey(other, keycode, shortcut.modifiers, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    XSync(other, False);
    GlobalShortcuts shortcuts([](const Shortcut&, ShortcutState) {});
    auto refused = shortcuts.register_shortcut(shortcut);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text(), "the key is already grabbed by another client");
    XCloseDisplay(other);
    EXPECT_TRUE(shortcuts.register_shortcut(shortcut)) << "free again once the other has gone";
}

}  // namespace
}  // namespace tv
