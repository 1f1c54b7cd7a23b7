// The main of tests that speak to X: Xlib is made safe for threads before any test runs.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
    XInitThreads();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
