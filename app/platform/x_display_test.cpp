#include <gtest/gtest.h>
// Xlib's macros after gtest, whose names they would hide.
#include "app/platform/x_display.h"

#include <cstdlib>

#include "app/platform/x_properties.h"
#include "app/testing/private_display.h"

namespace tv::platform {
namespace {

// A capture stopped in the background may close its connection while the program is ending,
// after the statics of every other file are gone.
XConnection* closed_at_the_very_end = nullptr;

void close_last() {
    delete closed_at_the_very_end;
}

// Before any other file's statics exist, so this handler runs after all of them have ended.
[[gnu::constructor(101)]] void register_close_last() {
    std::atexit(close_last);
}

TEST(XConnection, ClosesSafelyWhileTheProgramEnds) {
    if (!testdata::use_private_display()) GTEST_SKIP() << "no private X server";
    EXPECT_EXIT(
        {
            closed_at_the_very_end = new XConnection();
            if (!closed_at_the_very_end->get()) std::_Exit(2);
            atoms(closed_at_the_very_end->get());
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tv::platform
