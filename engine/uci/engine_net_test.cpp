#include <gtest/gtest.h>

#include "engine/net/net_active.h"
#include "engine/net/net_format.h"
#include "engine/net/net_testing.h"
#include "engine/uci/engine.h"

namespace jq {
namespace {

using jq_testing::write_temp;
using jq_testing::zero_image;

// What `run` printed on standard output.
template <typename F>
std::string printed(F run) {
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
}

const std::string kGoodNet = JQ_TEST_NET_DIR "random_v1.nnue";

TEST(EngineNet, UnloadingNamesPrintNothing) {
    Engine engine;
    for (std::string name : {"", "<empty>"}) {
        engine.set_eval_file(kGoodNet);
        ASSERT_TRUE(qnn_net.net_loaded);
        EXPECT_EQ(printed([&] { engine.set_eval_file(name); }), "");
        EXPECT_FALSE(qnn_net.net_loaded);
        EXPECT_EQ(engine.eval_file, name);
    }
}

TEST(EngineNet, LoadsByTheGivenName) {
    Engine engine;
    EXPECT_EQ(printed([&] { engine.set_eval_file(kGoodNet); }), "");
    EXPECT_TRUE(qnn_net.net_loaded);
    EXPECT_EQ(engine.eval_file, kGoodNet);
}

TEST(EngineNet, FailuresLeaveNoNetAndSayWhy) {
    std::string refused = write_temp("refused.nnue", zero_image({.width = 640}));
    std::string missing = jq_testing::temp_path("missing.nnue");
    struct Case {
        std::string name, line;
    } cases[] = {
        {"<embedded>",
         "info string ERROR could not restore the previous net <embedded>: no embedded net in "
         "this build (no net loaded)\n"},
        {missing, "info string ERROR could not restore the previous net " + missing +
                      ":  (no net loaded)\n"},
        {refused, "info string ERROR could not restore the previous net " + refused +
                      ": QNN: width 640 > 512: a big net; refused, this engine supports only the "
                      "small net (no net loaded)\n"},
    };
    for (const auto& c : cases) {
        Engine engine;
        engine.set_eval_file(kGoodNet);
        EXPECT_EQ(printed([&] { engine.set_eval_file(c.name); }), c.line);
        EXPECT_FALSE(qnn_net.net_loaded);
        EXPECT_EQ(engine.eval_file, "");
        EXPECT_EQ(describe_net(), "none");
    }
    std::remove(refused.c_str());
}

TEST(EngineNet, RequireNet) {
    Engine engine;
    engine.set_eval_file(kGoodNet);
    EXPECT_EQ(printed([&] { EXPECT_FALSE(engine.require_net()); }), "");

    engine.set_eval_file("");
    EXPECT_EQ(printed([&] { EXPECT_TRUE(engine.require_net()); }),
              "info string ERROR no evaluation net loaded; set EvalFile; search refused\n");
    engine.net_failure = "default net dravonix-20261030.nnue not found (looked in ./x)";
    EXPECT_EQ(printed([&] { EXPECT_TRUE(engine.require_net()); }),
              "info string ERROR no evaluation net loaded (default net dravonix-20261030.nnue not "
              "found (looked in ./x)); set EvalFile; search refused\n");
}

}  // namespace
}  // namespace jq
