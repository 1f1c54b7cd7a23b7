// Tests run on a private X server of their own, bare or with a window manager: a parameter of
// the test, so that every case runs on both desks.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "app/testing/private_display.h"

namespace tv::testdata {

enum class Desk { Bare, Openbox };

inline std::string desk_name(const ::testing::TestParamInfo<Desk>& info) {
    return info.param == Desk::Bare ? "Bare" : "Openbox";
}

class OnDesk : public ::testing::TestWithParam<Desk> {
  protected:
    void SetUp() override {
        if (!use_private_display({1280, 800, managed()})) GTEST_SKIP() << "no private X server";
    }
    bool managed() const { return GetParam() == Desk::Openbox; }
};

#define TV_ON_BOTH_DESKS(suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                         \
        Desks, suite,                                                                 \
        ::testing::Values(::tv::testdata::Desk::Bare, ::tv::testdata::Desk::Openbox), \
        ::tv::testdata::desk_name)

// Polls `condition` until it holds or `limit` has passed: the server and the window manager
// answer in their own time.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace tv::testdata
