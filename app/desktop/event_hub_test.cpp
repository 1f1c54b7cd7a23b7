#include "app/desktop/event_hub.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

struct Delivery {
    std::string event;
    nlohmann::json payload;
    std::optional<std::uint64_t> listener;
    bool operator==(const Delivery&) const = default;
};

struct Recorder {
    std::vector<Delivery> got;
    EventHub hub{
        [this](const std::string& e, const nlohmann::json& p, std::optional<std::uint64_t> l) {
            got.push_back({e, p, l});
        }};
};

TEST(EventHub, DeliversOnlyWhatThePageListensTo) {
    Recorder r;
    r.hub.emit("bridge-toggle", nullptr);
    EXPECT_TRUE(r.got.empty());
    r.hub.listen("bridge-toggle", 1);
    r.hub.emit("bridge-toggle", nullptr);
    r.hub.emit("engine-output", {{"line", "x"}});
    EXPECT_EQ(r.got, (std::vector<Delivery>{{"bridge-toggle", nullptr, std::nullopt}}));
    r.hub.unlisten("bridge-toggle", 1);
    r.hub.emit("bridge-toggle", nullptr);
    EXPECT_EQ(r.got.size(), 1u);
}

TEST(EventHub, HeldEventGoesToTheFirstLaterListenerOnly) {
    Recorder r;
    r.hub.emit_or_hold("file-opened", {"a.pgn"});
    EXPECT_TRUE(r.got.empty());
    r.hub.listen("other", 1);
    EXPECT_TRUE(r.got.empty());
    r.hub.listen("file-opened", 2);
    r.hub.listen("file-opened", 3);
    EXPECT_EQ(r.got, (std::vector<Delivery>{{"file-opened", {"a.pgn"}, 2}}));
}

TEST(EventHub, HeldOnlyWhenNobodyListens) {
    Recorder r;
    r.hub.listen("file-opened", 1);
    r.hub.emit_or_hold("file-opened", {"a.pgn"});
    r.hub.reset();
    r.hub.listen("file-opened", 1);
    EXPECT_EQ(r.got, (std::vector<Delivery>{{"file-opened", {"a.pgn"}, std::nullopt}}));
}

TEST(EventHub, ReplacedPageLosesItsListeners) {
    Recorder r;
    r.hub.listen("bridge-toggle", 1);
    r.hub.reset();
    EXPECT_FALSE(r.hub.has_listener("bridge-toggle"));
    r.hub.emit("bridge-toggle", nullptr);
    EXPECT_TRUE(r.got.empty());
}

}  // namespace
}  // namespace tv
